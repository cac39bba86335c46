#pragma once
// Key numbers of the program's key handlers: the Windows virtual-key numbers
// the handlers were written for, mapped to and from Qt's keys.

#include <Qt>
#include <QtGlobal>

enum TVirtualKey : quint16 {
    VK_BACK = 8, VK_TAB = 9, VK_RETURN = 13, VK_SHIFT = 16, VK_CONTROL = 17, VK_MENU = 18, VK_PAUSE = 19,
    VK_CAPITAL = 20, VK_ESCAPE = 27, VK_SPACE = 32, VK_PRIOR = 33, VK_NEXT = 34, VK_END = 35, VK_HOME = 36,
    VK_LEFT = 37, VK_UP = 38, VK_RIGHT = 39, VK_DOWN = 40, VK_INSERT = 45, VK_DELETE = 46,
    VK_MULTIPLY = 106, VK_ADD = 107, VK_SEPARATOR = 108, VK_SUBTRACT = 109, VK_DECIMAL = 110, VK_DIVIDE = 111,
    VK_F1 = 112, VK_F2 = 113, VK_F4 = 115, VK_F9 = 120, VK_F12 = 123
};

// Shift state of a key: bits of Shift, Alt and Ctrl.
using TShiftState = quint8;
constexpr TShiftState ssShift = 1, ssAlt = 2, ssCtrl = 4;
TShiftState ShiftStateOf(Qt::KeyboardModifiers modifiers);
Qt::KeyboardModifiers ModifiersOf(TShiftState shift);

// 0 for a key without a number.
quint16 VkFromQtKey(int qtKey);
int QtKeyFromVk(quint16 vk);
