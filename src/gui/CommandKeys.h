#pragma once

// The window's Ctrl shortcuts. A line edit binds some of the same keys itself
// (Ctrl+E moves to the end of the line on X11); in the window's line edits the
// window's commands win, so a key does the same wherever the keyboard is.

#include <QKeyEvent>

#include <array>

inline bool IsWindowCommandKey(const QKeyEvent* Key)
{
    static constexpr std::array<QKeyCombination, 8> keys = {
        QKeyCombination(Qt::ControlModifier, Qt::Key_O), QKeyCombination(Qt::ControlModifier, Qt::Key_S),
        QKeyCombination(Qt::ControlModifier | Qt::ShiftModifier, Qt::Key_S),
        QKeyCombination(Qt::ControlModifier, Qt::Key_E), QKeyCombination(Qt::ControlModifier, Qt::Key_P),
        QKeyCombination(Qt::ControlModifier, Qt::Key_Q), QKeyCombination(Qt::ControlModifier, Qt::Key_B),
        QKeyCombination(Qt::ControlModifier, Qt::Key_F)};
    const QKeyCombination pressed(Key->modifiers() & ~Qt::KeypadModifier, Qt::Key(Key->key()));
    for (const QKeyCombination& k : keys)
        if (k == pressed)
            return true;
    return false;
}
