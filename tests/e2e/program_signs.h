// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The signs a program under test gives (VEXMO_TEST_SIGNS names the file): "shown <class>" and
// "hidden <class>" for its windows, and the moments it names ("applied", ...), one a line. A test
// waits for a sign instead of for a guessed time.

#include "sim_mouse.h"

#include <QFile>
#include <QString>
#include <QStringList>
#include <QTest>

namespace vexmo::test {

class ProgramSigns {
public:
    explicit ProgramSigns(QString path = {}) : path_(std::move(path)) {}

    const QString& Path() const { return path_; }

    // Every sign so far.
    QStringList Lines() const
    {
        QFile file(path_);
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(file.readAll()).split('\n', Qt::SkipEmptyParts);
    }
    // Where the signs stand now: a later WaitFor looks only at what comes after.
    qsizetype Mark() const { return Lines().size(); }
    // Waits until `sign` has been given after `mark`, for kDesktopWaitMs at most; false if not.
    bool WaitFor(const QString& sign, qsizetype mark) const
    {
        return QTest::qWaitFor([&] { return Lines().indexOf(sign, mark) >= 0; }, kDesktopWaitMs);
    }

private:
    QString path_;
};

} // namespace vexmo::test
