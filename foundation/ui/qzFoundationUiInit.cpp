/*
 * Brings the user-interface framework up in a fixed order and takes down the translator, base form
 * and message sink in reverse; the Hungarian texts stay.
 */
#include "foundation/ui/qzFoundationUiInit.h"

#include "foundation/ui/QzDialogs.h"
#include "foundation/ui/qzForm.h"
#include "foundation/ui/qzInternationalize.h"
#include "foundation/ui/qzResStringHun.h"

void InitFoundationUi()
{
    ChangeResourceStringsHun();
    InitTranslator();
    InitQzForm();
    InstallQzDialogsMessageSink();
}

void DoneFoundationUi()
{
    RemoveQzDialogsMessageSink();
    DoneQzForm();
    DoneTranslator();
}
