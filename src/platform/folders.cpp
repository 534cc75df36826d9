// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/folders.h"

#include "core/language_choice.h"
#include "core/text_format.h"
#include "platform/base/data_folder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <cstdio>

namespace vexmo {

namespace {

std::u16string WithSlash(QString path)
{
    if (!path.endsWith(u'/'))
        path += u'/';
    return path.toStdU16String();
}

// The user's language choice among the installed files.
constexpr char kLanguageChoiceFileName[] = "LanSetting.ini";
// Installed data files are small; anything larger is compared as different without reading it.
constexpr qint64 kMaxComparedBytes = 4 << 20;

// Whether the two files hold the same bytes (links followed). A file that cannot be read, or is
// not a regular file, differs.
bool SameContent(const QString& a, const QString& b)
{
    const QFileInfo infoA(a), infoB(b);
    if (!infoA.isFile() || !infoB.isFile() || infoA.size() != infoB.size() || infoA.size() > kMaxComparedBytes)
        return false;
    QFile fileA(a), fileB(b);
    if (!fileA.open(QIODevice::ReadOnly) || !fileB.open(QIODevice::ReadOnly))
        return false;
    return fileA.readAll() == fileB.readAll();
}

} // namespace

std::u16string FindModuleFolder()
{
    const QString exeDir = QCoreApplication::applicationDirPath();
    // In the build tree the generated skins and the data files sit beside the executable.
    if (QFileInfo(exeDir + "/skins").isDir() || QFileInfo(exeDir + "/config").isDir())
        return WithSlash(exeDir);
    const QString shared = QDir::cleanPath(exeDir + "/../share/vexmo");
    if (QFileInfo(shared).isDir())
        return WithSlash(shared);
    return WithSlash(exeDir);
}

std::u16string PrepareDataFolder()
{
    // The same folder the command-line tool reads from.
    const std::u16string data = DataFolderPath();
    const std::vector<std::string> narrowed = MakeDataFolderPrivate(Utf16ToUtf8(data));
    if (!narrowed.empty()) {
        std::fprintf(stderr, "vexmo: other users could read your files in %s; they are now yours "
                             "alone (%zu made private)\n",
                     Utf16ToUtf8(data).c_str(), narrowed.size());
    }
    return data;
}

void InstallDataFiles(const std::u16string& moduleFolder, const std::u16string& dataFolder)
{
    const QDir from(QString::fromStdU16String(moduleFolder) + "config");
    const QString to = QString::fromStdU16String(dataFolder) + "config/";
    // The language follows the desktop's locale on the first run, before the shipped choice file
    // (English) could be copied.
    const QByteArray lcAll = qgetenv("LC_ALL"), lcMessages = qgetenv("LC_MESSAGES"), lang = qgetenv("LANG");
    WriteLanguageChoiceIfMissing(dataFolder, MessagesLocale(lcAll.toStdString(), lcMessages.toStdString(), lang.toStdString()));
    if (!from.exists())
        return;
    for (const QString& name : from.entryList(QDir::Files)) {
        const QString target = to + name;
        const QFileInfo present(target);
        if ((present.exists() || present.isSymLink()) &&
            (name == QLatin1String(kLanguageChoiceFileName) || SameContent(from.filePath(name), target)))
            continue;
        // Through a temporary name and a rename, so that an interrupted copy never leaves half
        // a file and the old copy stays whole until the new one is complete.
        const QString tmp = to + "." + name + ".part";
        QFile::remove(tmp);
        if (!QFile::copy(from.filePath(name), tmp))
            continue;
        QFile(tmp).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
        if (std::rename(QFile::encodeName(tmp).constData(), QFile::encodeName(target).constData()) != 0)
            QFile::remove(tmp);
    }
}

} // namespace vexmo
