// SPDX-License-Identifier: GPL-2.0-or-later
// Each program's --help against the SYNOPSIS of its man page, as the build configures it: a
// command or option one of them names and the other does not is a page or a usage out of date.

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QTest>

namespace {

constexpr int kWaitMs = 15000;

// The commands and options a usage names. A command is the first word after the program's name
// (or the first of a line in a list of commands) when it is a literal word; placeholders
// (PROFILE.psf, N) and the literal arguments after the command are neither.
struct Names {
    QSet<QString> commands;
    QSet<QString> options;
};

struct Token {
    QString text;
    bool bold = false;
};

// Splits at spaces, then at the brackets and bars of a usage: "[--seq" and "cable|receiver".
QList<Token> Tokens(const QString& text, const QList<bool>& bold)
{
    QList<Token> tokens;
    Token current;
    auto flush = [&] {
        if (!current.text.isEmpty())
            tokens.append(current);
        current = {};
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c.isSpace() || c == '[' || c == ']' || c == '|') {
            flush();
            continue;
        }
        if (current.text.isEmpty())
            current.bold = bold.value(i);
        current.text += c;
    }
    flush();
    return tokens;
}

void AddEntry(Names& names, QList<Token> entry, const QString& program)
{
    if (!entry.isEmpty() && entry.first().text == program)
        entry.removeFirst();
    static const QRegularExpression word("^[a-z][a-z0-9-]*$");
    if (!entry.isEmpty() && entry.first().bold && word.match(entry.first().text).hasMatch())
        names.commands.insert(entry.first().text);
    for (const Token& t : entry)
        if (t.bold && t.text.startsWith('-'))
            names.options.insert(t.text);
}

// A help text: lines naming the program (after an optional "usage:"), the indented lines that
// go on with one ("  [--decoys N]"), and the indented lines under "commands:". Comments in
// parentheses and prose are left out.
Names FromHelp(const QString& help, const QString& program)
{
    Names names;
    QList<QList<Token>> entries;
    bool inCommands = false;
    bool inEntry = false;
    for (QString line : help.split('\n')) {
        static const QRegularExpression comment("\\([^)]*\\)");
        line.remove(comment);
        if (line.startsWith("usage:"))
            line = ' ' + line.mid(6);
        const QString trimmed = line.trimmed();
        if (trimmed.isEmpty())
            continue;
        if (!line.front().isSpace()) {
            inCommands = trimmed == "commands:";
            inEntry = false;
            continue;
        }
        // Everything in a help is literal unless it has a capital letter: PATH, FILE.mlf.
        const QList<Token> tokens = Tokens(trimmed, QList<bool>(trimmed.size(), true));
        QList<Token> named;
        for (Token t : tokens) {
            t.bold = t.text == t.text.toLower();
            named.append(t);
        }
        if (named.first().text == program || inCommands) {
            entries.append(named);
            inEntry = true;
        } else if (inEntry && trimmed.startsWith('[')) {
            entries.last() += named;
        } else {
            inEntry = false;
        }
    }
    for (const auto& entry : entries)
        AddEntry(names, entry, program);
    return names;
}

// The arguments of a man macro line, with their quotes taken off.
QStringList MacroArguments(const QString& rest)
{
    QStringList args;
    QString current;
    bool quoted = false, any = false;
    for (qsizetype i = 0; i < rest.size(); ++i) {
        const QChar c = rest[i];
        if (quoted) {
            if (c == '"' && i + 1 < rest.size() && rest[i + 1] == '"') {
                current += '"';
                ++i;
            } else if (c == '"') {
                quoted = false;
            } else {
                current += c;
            }
        } else if (c == '"') {
            quoted = any = true;
        } else if (c == ' ') {
            if (any)
                args.append(current);
            current.clear();
            any = false;
        } else {
            current += c;
            any = true;
        }
    }
    if (any)
        args.append(current);
    return args;
}

// Appends `text` in `font` ('B', 'I' or 'R'), its escapes turned into what they print: \- a
// hyphen, \fX a change of font up to the end of the argument.
void AppendRoff(const QString& text, QChar font, QString& out, QList<bool>& bold)
{
    const QChar base = font;
    for (qsizetype i = 0; i < text.size(); ++i) {
        QChar c = text[i];
        if (c == '\\' && i + 1 < text.size()) {
            const QChar e = text[++i];
            if (e == 'f' && i + 1 < text.size()) {
                const QChar f = text[++i];
                font = f == 'P' ? base : f;
                continue;
            }
            if (e == '&' || e == '%')
                continue;
            if (e == '(') {
                i += 2;
                c = '?';
            } else {
                c = e == '~' ? QChar(' ') : e == 'e' ? QChar('\\') : e;
            }
        }
        out += c;
        bold.append(font == 'B');
    }
}

// The SYNOPSIS of a man page: an entry ends at a break (.br, .PP, .RS, ...); its text comes from
// the font macros (.B, .I, .BR, .RB, ...), of which bold is literal.
Names FromSynopsis(const QString& page, const QString& program)
{
    Names names;
    bool inSynopsis = false;
    QString text;
    QList<bool> bold;
    auto flush = [&] {
        AddEntry(names, Tokens(text, bold), program);
        text.clear();
        bold.clear();
    };
    static const QSet<QString> breaks = {"br", "PP", "P", "LP", "RS", "RE", "TP", "IP", "sp"};
    static const QSet<QString> fonts = {"B", "I", "BR", "RB", "BI", "IB", "IR", "RI"};
    for (const QString& line : page.split('\n')) {
        if (line.startsWith(".SH")) {
            if (inSynopsis)
                flush();
            inSynopsis = line.mid(3).trimmed().remove('"') == "SYNOPSIS";
            continue;
        }
        if (!inSynopsis)
            continue;
        text += ' ';
        bold.append(false);
        if (!line.startsWith('.')) {
            AppendRoff(line, 'R', text, bold);
            continue;
        }
        const QString macro = line.mid(1).section(' ', 0, 0);
        const QString rest = line.section(' ', 1);
        if (breaks.contains(macro)) {
            flush();
        } else if (fonts.contains(macro)) {
            const QStringList args = MacroArguments(rest);
            if (macro.size() == 1) {
                AppendRoff(args.join(' '), macro[0], text, bold);
                continue;
            }
            for (qsizetype i = 0; i < args.size(); ++i)
                AppendRoff(args[i], macro[i % 2], text, bold);
        }
    }
    flush();
    return names;
}

// What one names and the other does not, one line each.
QStringList Differences(const Names& help, const Names& synopsis)
{
    QStringList out;
    auto report = [&](const QSet<QString>& from, const QSet<QString>& to, const char* what, const char* where) {
        QStringList missing(from.begin(), from.end());
        missing.removeIf([&](const QString& name) { return to.contains(name); });
        missing.sort();
        for (const QString& name : missing)
            out.append(QStringLiteral("%1 %2 is missing from the %3").arg(what, name, where));
    };
    report(help.commands, synopsis.commands, "command", "synopsis");
    report(help.options, synopsis.options, "option", "synopsis");
    report(synopsis.commands, help.commands, "command", "help");
    report(synopsis.options, help.options, "option", "help");
    return out;
}

} // namespace

class TestManPages : public QObject {
    Q_OBJECT

private slots:
    // The comparison itself: what a usage and a synopsis that differ must show.
    void theComparisonSeesWhatDiffers_data()
    {
        QTest::addColumn<QString>("help");
        QTest::addColumn<QString>("synopsis");
        QTest::addColumn<QStringList>("differences");
        QTest::newRow("an option only the help names")
            << "usage: prog run [--fast] [--out FILE]\n"
            << ".SH SYNOPSIS\n.B prog run\n.RB [ \\-\\-fast ]\n"
            << QStringList{"option --out is missing from the synopsis"};
        QTest::newRow("a command only the synopsis names")
            << "usage: prog run\n       prog --version\n"
            << ".SH SYNOPSIS\n.B prog run\n.br\n.B prog stop\n.br\n.B prog \\-\\-version\n"
            << QStringList{"command stop is missing from the help"};
        QTest::newRow("a list of commands, a continued line, comments")
            << "usage:\n  prog ctl [--socket PATH] COMMAND\n        [--quiet]\ncommands:\n"
               "  plug cable|receiver   (a link)\n  log [--links]\n"
            << ".SH SYNOPSIS\n.B prog ctl\n.RB [ \\-\\-socket\n.IR PATH ]\n.I COMMAND\n.PP\n"
               "where\n.I COMMAND\nis one of:\n.RS 4\n.B plug\n.BR cable | receiver\n.RE\n"
            << QStringList{"command log is missing from the synopsis", "option --links is missing from the synopsis",
                           "option --quiet is missing from the synopsis"};
        QTest::newRow("arguments, placeholders, prose and other sections do not count")
            << "usage: prog run MODE [--out FILE.txt]\nThe run command writes --everything.\n"
            << ".SH SYNOPSIS\n.B prog run\n.I MODE\n.RB [ \\-\\-out\n.IR FILE.txt ]\n"
               ".SH DESCRIPTION\n.B prog stop \\-\\-other\n"
            << QStringList{};
        QTest::newRow("font escapes and quoted arguments")
            << "usage: prog shift [--by N]\n       prog [--dry-run]\n"
            << ".SH SYNOPSIS\n.BI \"prog shift \\fR[\\fB\\-\\-by\\fR \" N\\fR]\n.br\n"
               ".B prog\n.RB [ \"\\-\\-dry\\-run\" ]\n"
            << QStringList{};
        QTest::newRow("a placeholder in bold is a command")
            << "usage: prog FILE\n"
            << ".SH SYNOPSIS\n.B prog file\n"
            << QStringList{"command file is missing from the help"};
    }

    void theComparisonSeesWhatDiffers()
    {
        QFETCH(QString, help);
        QFETCH(QString, synopsis);
        QFETCH(QStringList, differences);
        QCOMPARE(Differences(FromHelp(help, "prog"), FromSynopsis(synopsis, "prog")), differences);
    }

    void everyHelpMatchesItsSynopsis_data()
    {
        QTest::addColumn<QString>("program");
        QTest::addColumn<QString>("page");
        QTest::addColumn<bool>("hasCommands");
        QTest::newRow("vexmo") << VEXMO_BIN << "vexmo.1" << false;
        QTest::newRow("vexmoctl") << VEXMOCTL_BIN << "vexmoctl.1" << true;
        QTest::newRow("vexmo-mouse-sim") << VEXMO_SIM_BIN << "vexmo-mouse-sim.1" << true;
    }

    void everyHelpMatchesItsSynopsis()
    {
        QFETCH(QString, program);
        QFETCH(QString, page);
        QFETCH(bool, hasCommands);
        QProcess run;
        run.start(program, {"--help"});
        QVERIFY(run.waitForFinished(kWaitMs));
        QCOMPARE(run.exitCode(), 0);
        const QString help = QString::fromUtf8(run.readAllStandardOutput());
        QFile file(QStringLiteral(VEXMO_BUILD_DIR "/man/") + page);
        QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(file.fileName()));
        const QString name = page.chopped(2);

        const Names fromHelp = FromHelp(help, name);
        // The comparison is only worth something when the help was understood.
        QVERIFY2(fromHelp.options.contains("--help"), qPrintable(help));
        QCOMPARE(!fromHelp.commands.isEmpty(), hasCommands);
        const QStringList differences = Differences(fromHelp, FromSynopsis(QString::fromUtf8(file.readAll()), name));
        QVERIFY2(differences.isEmpty(), qPrintable(differences.join('\n')));
    }
};

QTEST_GUILESS_MAIN(TestManPages)
#include "test_man_pages.moc"
