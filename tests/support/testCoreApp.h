#pragma once
// Qt Network and timers need an application object. Tests that talk over the
// network call this first; it creates a QCoreApplication only when none exists
// (a test program that needs a QApplication creates its own before).

void EnsureCoreApplication();
