/*
 * Plain flags with fixed defaults: TBrowser2Options holds the grid behaviour switches and embeds
 * one TEnablePopupMenuItems for the popup-menu entries, and a single global pointer gives access
 * to a shared instance.
 */
#pragma once
// Switches of the data-browser grid; made by the GUI settings, read by nothing here.

struct TEnablePopupMenuItems
{
    bool CellToClipboard = true;
    bool DataRowToClipboard = true;
    bool ExportToFile = true;
    bool CustomFilters = true;
    bool ColumnsEditor = true;
    bool ColumnsAutoWidth = true;
    bool showLastLoadedColumSettingName = false;
    bool SqlToClipboard = false;
    bool SqlEditor = false;
    bool enableLocateAfterOrder = false;
    bool sendErrorReport = true;
};

class TBrowser2Options
{
public:
    bool EnableOrderChangeOnTitleClick = true;
    bool EnableSetColumnWidthsByHotKey = true;
    bool EnableColumnSettingsUseJson = true;
    bool GridDrawFocusedWhenUnfocused = false;
    bool allowDataModificationInSqlEditor = false;
    bool CustomFilterScroll = true;
    bool teszt = false;
    TEnablePopupMenuItems enablePopupMenuItems;
};

// Defined as nullptr, so code that reads it must check it first, or run after the object has been
// created.
extern TBrowser2Options *Browser2Options;
