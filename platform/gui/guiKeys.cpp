/*
 * Converts between Qt key codes and modifier flags and the Windows virtual-key numbers and shift
 * bits the key handlers use. Named keys go through a lookup table; digits, letters and F1 to F12
 * are computed.
 */
#include "platform/gui/guiKeys.h"

namespace {
// Some Qt keys share one virtual key (Tab and Backtab, Return and Enter). The reverse lookup takes
// the first row, so VK_TAB gives Qt::Key_Tab.
const struct
{
    int qt;
    quint16 vk;
} Pairs[] = {
    {Qt::Key_Backspace, VK_BACK}, {Qt::Key_Tab, VK_TAB}, {Qt::Key_Backtab, VK_TAB}, {Qt::Key_Return, VK_RETURN},
    {Qt::Key_Enter, VK_RETURN}, {Qt::Key_Shift, VK_SHIFT}, {Qt::Key_Control, VK_CONTROL}, {Qt::Key_Alt, VK_MENU},
    {Qt::Key_Pause, VK_PAUSE}, {Qt::Key_CapsLock, VK_CAPITAL}, {Qt::Key_Escape, VK_ESCAPE},
    {Qt::Key_Space, VK_SPACE}, {Qt::Key_PageUp, VK_PRIOR}, {Qt::Key_PageDown, VK_NEXT}, {Qt::Key_End, VK_END},
    {Qt::Key_Home, VK_HOME}, {Qt::Key_Left, VK_LEFT}, {Qt::Key_Up, VK_UP}, {Qt::Key_Right, VK_RIGHT},
    {Qt::Key_Down, VK_DOWN}, {Qt::Key_Insert, VK_INSERT}, {Qt::Key_Delete, VK_DELETE},
};
} // namespace

// Modifiers other than Shift, Alt and Ctrl, such as Meta, are dropped.
TShiftState ShiftStateOf(Qt::KeyboardModifiers modifiers)
{
    TShiftState s = 0;
    if (modifiers & Qt::ShiftModifier)
        s |= ssShift;
    if (modifiers & Qt::AltModifier)
        s |= ssAlt;
    if (modifiers & Qt::ControlModifier)
        s |= ssCtrl;
    return s;
}

Qt::KeyboardModifiers ModifiersOf(TShiftState shift)
{
    Qt::KeyboardModifiers m;
    if (shift & ssShift)
        m |= Qt::ShiftModifier;
    if (shift & ssAlt)
        m |= Qt::AltModifier;
    if (shift & ssCtrl)
        m |= Qt::ControlModifier;
    return m;
}

quint16 VkFromQtKey(int qtKey)
{
    for (const auto &p : Pairs)
        if (p.qt == qtKey)
            return p.vk;
    if ((qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9) || (qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z))
        return quint16(qtKey); // same numbers
    // Example: Qt::Key_F5 is four past Key_F1, which gives VK_F1 + 4 = 116.
    if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F12)
        return quint16(VK_F1 + (qtKey - Qt::Key_F1));
    return 0;
}

int QtKeyFromVk(quint16 vk)
{
    for (const auto &p : Pairs)
        if (p.vk == vk)
            return p.qt;
    if ((vk >= '0' && vk <= '9') || (vk >= 'A' && vk <= 'Z'))
        return vk;
    if (vk >= VK_F1 && vk <= VK_F12)
        return Qt::Key_F1 + (vk - VK_F1);
    return 0;
}
