#pragma once

#include <QString>

class QWidget;

// The folder chooser: starts at Folder; true with Folder set to the chosen folder when the person
// confirmed one. A typed path that is not a folder is refused with ""%s" is an invalid path" and the
// chooser stays open.
//
// Threads: user-interface thread only.
bool SelectFolder(QWidget *Parent, const QString &Caption, QString &Folder);
