// Start-up with real processes: the log format, the joined command line, the exit code
// of a root that cannot load, the translation choice and the desktop entry.
#include "desktopentry.h"
#include "mimeappslist.h"
#include "testprocess.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QtTest>

#include <csignal>

namespace {
// The program most tests here start, its path set by the build; desktopEntry() starts
// SHELL_PROGRAM instead.
const QString host = QStringLiteral(SHELL_TEST_HOST);

// A file that is missing or can't be opened reads as empty, so startUntilRegistered() can poll
// before the program has written anything.
QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Worked out from this process's own environment, as is mimeAppsPath(): the started program must
// run with the same home and XDG folders, or the tests look in the wrong place.
QString entryPath()
{
    return QStandardPaths::writableLocation(QStandardPaths::ApplicationsLocation) + QStringLiteral("/mirava.desktop");
}

QString mimeAppsPath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QStringLiteral("/mimeapps.list");
}

// Time, level, a word without blanks, then one blank and the text, as in "[yyyy-mm-dd hh:mm:ss]
// [debug] onCompleted version:...". The blank before the text is required even if the text is
// empty.
const QRegularExpression logLine(QStringLiteral(
    "^\\[\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d\\] \\[(debug|info|warning|critical|fatal)\\] \\S+ .*$"));

// Runs the program until its desktop entry names it, then stops it.
bool startUntilRegistered(const QString &program)
{
    TestProcess run(program, {QStringLiteral("--help")}, TestProcess::hostEnvironment());
    // The whole line with this program's path, not just any entry: on the second start in
    // desktopEntry() the entry of the first is already there and must not end the wait.
    const QByteArray exec = "Exec=" + DesktopEntry::execArgument(program).toUtf8() + " %u\n";
    QElapsedTimer clock;
    clock.start();
    // The entry is written first, the list of default applications after it: wait for both.
    const QByteArray handler = "x-scheme-handler/mirava=mirava.desktop";
    // After 15 seconds the loop merely ends; the check at the end of the function turns that into
    // false.
    while (!(readAll(entryPath()).contains(exec) && readAll(mimeAppsPath()).contains(handler))
           && clock.elapsed() < 15000)
        QTest::qWait(50);
    // Killed outright: the lines checked are those up to the registration, not the rest
    // of a run that an orderly shutdown would let finish loading first.
    run.sendSignal(SIGKILL);
    run.waitForExit();
    for (const QString &line : run.logLines()) {
        if (!logLine.match(line).hasMatch()) {
            qWarning("Not in the log format: %s", qPrintable(line));
            return false;
        }
    }
    // Tells a timeout from success for the entry. The list of default applications isn't looked at
    // again here; desktopEntry() compares it itself.
    return readAll(entryPath()).contains(exec);
}
}

// Most tests start a program as a separate process and judge it by its log, its exit code and the
// files it leaves. The tests of MimeAppsList and DesktopEntry::execArgument() call the text
// functions directly, which covers the odd inputs without a process.
class TestStartup : public QObject
{
    Q_OBJECT
private slots:
    // The tests overwrite the list of default applications under the home folder. A failure in
    // initTestCase makes Qt Test skip the test functions, so a real home is left alone.
    void initTestCase()
    {
        QVERIFY2(qEnvironmentVariable("HOME").startsWith(QStringLiteral("/tmp/")), "runs only in an isolated home");
    }

    void logPatternAndArguments()
    {
        // "two words" is a single argument. The joined line checked below can't show where it
        // begins or ends, just that its text is unchanged.
        TestProcess run(host, {QStringLiteral("--quit"), QStringLiteral("--username=viewer"), QStringLiteral("two words"),
                               QStringLiteral("mirava://auth/abc")},
                        TestProcess::hostEnvironment());
        QVERIFY(run.waitForExit());
        QCOMPARE(run.exitCode(), 0);
        const QStringList lines = run.logLines();
        QVERIFY(!lines.isEmpty());
        for (const QString &line : lines)
            QVERIFY2(logLine.match(line).hasMatch(), qPrintable(line));
        QVERIFY2(run.log().contains(QStringLiteral("] [debug] TranslationLoader::load Translation loaded: :/i18n/en.qm")),
                 qPrintable(run.log()));
        // Program path first, then every argument as given, joined by single blanks; a
        // link that no running instance takes stays on the command line.
        QVERIFY2(run.log().contains(QStringLiteral("] [debug] onCompleted arguments:") + host
                                    + QStringLiteral(" --quit --username=viewer two words mirava://auth/abc\n")),
                 qPrintable(run.log()));
        // The program's version is the build's: the analytics sender names it to the collector.
        QVERIFY2(run.log().contains(QStringLiteral("] [debug] onCompleted version:" MIRAVA_VERSION "\n")), qPrintable(run.log()));
        // The interface may read local files without the engine warning about it.
        QVERIFY2(run.log().contains(QStringLiteral("local file read:true\n")), qPrintable(run.log()));
        // The engine's warning names this variable, so its absence from the log shows that no such
        // warning came.
        QVERIFY(!run.log().contains(QStringLiteral("QML_XHR_ALLOW_FILE_READ")));
    }

    void rootThatCannotLoad()
    {
        QProcessEnvironment environment = TestProcess::hostEnvironment();
        environment.insert(QStringLiteral("MIRAVA_TEST_ROOT"), QStringLiteral(SHELL_TEST_DATA "/missing.qml"));
        TestProcess run(host, {}, environment);
        QVERIFY(run.waitForExit());
        // A Unix exit status keeps eight bits, so -1 reaches the parent process as 255.
        QCOMPARE(run.exitCode(), 255);
    }

    void translation_data()
    {
        QTest::addColumn<QString>("variable");
        QTest::addColumn<QString>("locale");
        // A piece of the log line rather than a file name: en_GB and fr_FR both end with en.qm,
        // and just the words "Translation" or "fallback" before "loaded" tell a match from a
        // substitute.
        QTest::addColumn<QString>("catalogue");
        QTest::addColumn<QString>("title");
        const QString en = QStringLiteral("Mirava | Video Streaming");
        const QString es = QStringLiteral("Mirava | Vídeo en vivo");
        QTest::newRow("LANG es_ES") << "LANG" << "es_ES.UTF-8" << "Translation loaded: :/i18n/es.qm" << es;
        QTest::newRow("LC_ALL es_ES") << "LC_ALL" << "es_ES.UTF-8" << "Translation loaded: :/i18n/es.qm" << es;
        // The language decides, not the country: es_MX gets the same catalogue as es_ES.
        QTest::newRow("LANG es_MX") << "LANG" << "es_MX.UTF-8" << "Translation loaded: :/i18n/es.qm" << es;
        QTest::newRow("LANG en_GB") << "LANG" << "en_GB.UTF-8" << "Translation loaded: :/i18n/en.qm" << en;
        QTest::newRow("LC_ALL fr_FR") << "LC_ALL" << "fr_FR.UTF-8" << "fallback loaded: :/i18n/en.qm" << en;
        QTest::newRow("LANG de_DE") << "LANG" << "de_DE.UTF-8" << "fallback loaded: :/i18n/en.qm" << en;
    }

    void translation()
    {
        QFETCH(QString, variable);
        QFETCH(QString, locale);
        QFETCH(QString, catalogue);
        QFETCH(QString, title);
        QProcessEnvironment environment = TestProcess::hostEnvironment();
        // LC_ALL wins over LANG, so the LANG rows hold only while hostEnvironment() passes on no
        // LC_ALL.
        environment.insert(variable, locale);
        TestProcess run(host, {QStringLiteral("--quit")}, environment);
        QVERIFY(run.waitForExit());
        QCOMPARE(run.exitCode(), 0);
        QVERIFY2(run.log().contains(catalogue), qPrintable(run.log()));
        QVERIFY2(run.log().contains(QStringLiteral("title:") + title + QLatin1Char('\n')), qPrintable(run.log()));
    }

    // Two starts in a fixed order. The first meets a list with a foreign default and an old
    // handler for the scheme; the second runs a copy of the program from another folder and needs
    // the entry the first one left, to show that it gets rewritten.
    void desktopEntry()
    {
        // Someone else's defaults stay as they were.
        QDir().mkpath(QFileInfo(mimeAppsPath()).path());
        QFile list(mimeAppsPath());
        QVERIFY(list.open(QIODevice::WriteOnly));
        list.write("[Added Associations]\ntext/plain=editor.desktop;\n\n[Default Applications]\n"
                   "text/html=browser.desktop\nx-scheme-handler/mirava=old.desktop\n");
        // Closing flushes the text to disk, so the program started next reads the full list.
        list.close();

        const QString program = QStringLiteral(SHELL_PROGRAM);
        QVERIFY(startUntilRegistered(program));
        // Compared as a whole, so an extra key or another order fails too. arg() fills in %1
        // alone; %u isn't a place marker for it and stays as it is.
        QCOMPARE(QString::fromUtf8(readAll(entryPath())),
                 QStringLiteral("[Desktop Entry]\n"
                                "Type=Application\n"
                                "Name=Mirava\n"
                                "Comment=Live video streaming\n"
                                "Exec=%1 %u\n"
                                "Icon=mirava\n"
                                "Terminal=false\n"
                                "Categories=AudioVideo;Video;\n"
                                "MimeType=x-scheme-handler/mirava;\n").arg(DesktopEntry::execArgument(program)));
        // One line differs from the list written above: old.desktop has become mirava.desktop, in
        // the same place.
        QCOMPARE(QString::fromUtf8(readAll(mimeAppsPath())),
                 QStringLiteral("[Added Associations]\ntext/plain=editor.desktop;\n\n[Default Applications]\n"
                                "text/html=browser.desktop\nx-scheme-handler/mirava=mirava.desktop\n"));
        // Asks a reader that isn't ours, so the files have to make sense to the desktop's own tool
        // as well.
        QProcess query;
        query.start(QStringLiteral("xdg-mime"), {QStringLiteral("query"), QStringLiteral("default"), QStringLiteral("x-scheme-handler/mirava")});
        QVERIFY(query.waitForFinished(10000));
        QCOMPARE(query.readAllStandardOutput().trimmed(), QByteArray("mirava.desktop"));

        // Moved to a folder whose name needs quoting: the next start re-points the entry.
        const QString moved = qEnvironmentVariable("MIRAVA_TEST_TMP") + QStringLiteral("/moved $HOME \"x\"/Mirava");
        QVERIFY(QDir().mkpath(QFileInfo(moved).path()));
        // copy() refuses to overwrite, so the target folder must not hold a program from an
        // earlier run.
        QVERIFY(QFile::copy(program, moved));
        QVERIFY(startUntilRegistered(moved));
        // Two layers of escaping. The file holds \\$HOME; reading it as a desktop entry string
        // gives \$HOME, and undoing the quotes gives $HOME. The temporary folder is put in
        // unescaped, so its path must not contain such characters.
        QVERIFY(readAll(entryPath()).contains(
            "Exec=\"" + qEnvironmentVariable("MIRAVA_TEST_TMP").toUtf8() + "/moved \\\\$HOME \\\\\"x\\\\\"/Mirava\" %u\n"));
        // The second start must not append another line for the scheme.
        QCOMPARE(readAll(mimeAppsPath()).count("x-scheme-handler/mirava="), 1);
    }

    void mimeAppsList_data()
    {
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("after");
        const QString line = QStringLiteral("x-scheme-handler/mirava=mirava.desktop\n");
        // Without earlier text the section starts at once, with no blank line before it.
        QTest::newRow("no file") << QString() << QStringLiteral("[Default Applications]\n") + line;
        // The input lacks its last newline. It has to be added before the blank line and the new
        // section, or the header would stick to the previous entry.
        QTest::newRow("other sections only")
            << "[Added Associations]\ntext/plain=a.desktop;"
            << "[Added Associations]\ntext/plain=a.desktop;\n\n[Default Applications]\n" + line;
        // The new line goes before the blank line that separates the sections, so the layout
        // survives.
        QTest::newRow("appended to the section before the next one")
            << "[Default Applications]\ntext/html=b.desktop\n\n[Removed Associations]\nx=y\n"
            << "[Default Applications]\ntext/html=b.desktop\n" + line + "\n[Removed Associations]\nx=y\n";
        // The key is found despite the blanks around "=" and written back without them. The same
        // key under Added Associations means something else and stays.
        QTest::newRow("replaced in place, other handler kept in another section")
            << "[Added Associations]\nx-scheme-handler/mirava=old.desktop;\n[Default Applications]\nx-scheme-handler/mirava = old.desktop\n"
            << "[Added Associations]\nx-scheme-handler/mirava=old.desktop;\n[Default Applications]\n" + line;
        QTest::newRow("already right") << "[Default Applications]\n" + line << "[Default Applications]\n" + line;
    }

    void mimeAppsList()
    {
        QFETCH(QString, before);
        QFETCH(QString, after);
        QCOMPARE(MimeAppsList::withDefault(before, QStringLiteral("x-scheme-handler/mirava"), QStringLiteral("mirava.desktop")), after);
    }

    void desktopEntryQuoting_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("quoted");
        QTest::newRow("plain") << "/opt/mirava-2.1/Mirava" << "/opt/mirava-2.1/Mirava";
        // "%" starts a field code in an Exec line, so a literal one is doubled; that alone calls
        // for no quotes.
        QTest::newRow("percent") << "/opt/100%/Mirava" << "/opt/100%%/Mirava";
        QTest::newRow("blanks") << "/home/a b/Mirava" << "\"/home/a b/Mirava\"";
        // In the file, $, ` and " each get two backslashes, and one backslash becomes four:
        // quoting makes it two, and the string escaping doubles them again. "%" is doubled as
        // before.
        QTest::newRow("specials") << "/x/$`\"\\%/M" << "\"/x/\\\\$\\\\`\\\\\"\\\\\\\\%%/M\"";
    }

    void desktopEntryQuoting()
    {
        QFETCH(QString, path);
        QFETCH(QString, quoted);
        QCOMPARE(DesktopEntry::execArgument(path), quoted);
    }
};

QTEST_GUILESS_MAIN(TestStartup)
#include "tst_startup.moc"
