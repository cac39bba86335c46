#pragma once
// The program's private per-user work folder.

#include <QString>

// A folder of this user only, under the system temporary folder ($TMPDIR or /tmp):
// created with mode 0700 when missing; refused with an Exception when
// it is a symbolic link, not a folder, owned by another user, or open to others.
// Ends with "/".
QString PrivateTempDir();
// The same check for a given folder; returns an error text, empty when usable.
QString CheckPrivateFolder(const QString &path);
