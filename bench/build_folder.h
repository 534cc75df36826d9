// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// Where a benchmark finds the skins and language files it paints with.

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QString>

namespace vexmo::bench {

// The build tree beside or above the executable (skins/ and config/), else the one it was built
// in (VEXMO_BUILD_FOLDER).
inline QString LocateBuildFolder()
{
    const QString exeDir = QCoreApplication::applicationDirPath();
    for (const QString& candidate : {exeDir, exeDir + "/.."}) {
        if (QFileInfo(candidate + "/skins").isDir())
            return QDir(candidate).absolutePath() + '/';
    }
    return QStringLiteral(VEXMO_BUILD_FOLDER);
}

} // namespace vexmo::bench
