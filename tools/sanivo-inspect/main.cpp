// SPDX-FileCopyrightText: 2026 The Sanivo developers <developers@sanivo.org>
// SPDX-License-Identifier: GPL-2.0-or-later

#include "certificatesmodel.h"
#include "paperrenderer.h"
#include "sanivo-version.h"
#include "trustupdater.h"

#include <orvohealthcertificate.h>
#include <orvolocalizedstring.h>
#include <orvotrustlists.h>

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDate>
#include <QDateTime>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMetaProperty>
#include <QSettings>
#include <QTemporaryDir>
#include <QThread>
#include <QUrl>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The exit status: every FILE held a certificate, some did not, the command line was wrong.
enum ExitStatus
{
    AllFound = 0,
    // Also the result when the temporary folder cannot be made or the PDF document cannot be
    // written, even if every FILE held a certificate.
    NotAllFound = 1,
    UsageError = 2
};

// Bumped when a field changes its meaning or type; new fields keep it.
constexpr int schemaVersion = 1;

// Messages are converted to the locale's encoding, since they are meant for a terminal. The JSON
// on standard output is UTF-8 whatever the locale.
void printError(const QString &message)
{
    std::fprintf(stderr, "sanivo-inspect: %s\n", message.toLocal8Bit().constData());
}

void fileError(const QString &file, const QString &reason)
{
    printError(file + QStringLiteral(": ") + reason);
}

// Prints the reason and the hint, and hands back the status, so that main can leave with "return
// usageError(...)".
int usageError(const QString &message)
{
    printError(message);
    std::fprintf(stderr, "%s\n", qPrintable(i18n("Try \"sanivo-inspect --help\" for more information.")));
    return UsageError;
}

// Shared by the size check on regular files, the one on piped input and the rewording of the
// model's own error, so that all three read alike. The division is an integer one: a bound that is
// no whole number of MiB is shown rounded down.
QString tooLarge()
{
    return i18n("too large to hold a certificate (more than %1 MiB)",
                int(CertificatesModel::maximumFileSize / (1024 * 1024)));
}

// The reason of a failed import, without the path the model names.
QString reasonOf(const QString &message, const QString &path)
{
    // The comparison is between translated texts, so each string here has to match the model's
    // message word for word, with the same path put in. A message that matches none is passed on
    // whole, path included.
    if (message == i18n("No certificate found in %1", path)) {
        return i18n("no certificate found");
    }
    if (message == i18n("File cannot be read: %1", path)) {
        return i18n("cannot be read");
    }
    if (message == i18n("File is too large to hold a certificate: %1", path)) {
        return tooLarge();
    }
    return message;
}

// The argument, as given, that the parser found no option for; empty where the error is another.
QString unknownOption(const QStringList &arguments, const QCommandLineParser &parser)
{
    const QStringList unknown = parser.unknownOptionNames();
    // Parsing can also fail with every option known, as when "--pdf" comes last without its value.
    // The caller then falls back on the parser's own error text.
    if (unknown.isEmpty()) {
        return QString();
    }
    for (const QString &argument : arguments.mid(1)) {
        // After "--" everything is a FILE, so a leading "-" there no longer makes an option.
        if (argument == QLatin1String("--")) {
            break;
        }
        // A lone "-" is standard input, not an option.
        if (!argument.startsWith(QLatin1Char('-')) || argument == QLatin1String("-")) {
            continue;
        }
        // "-x.txt" is read as the short options x, ., t, x and t.
        const bool isLong = argument.startsWith(QLatin1String("--"));
        // A long option is cut at its "=": "--foo=bar" is looked up as "foo". Of a short one only
        // the first letter is looked up, so "-x.txt" is found through "x" and returned whole,
        // which lets the hint in main show the complete file name.
        const QString name = isLong ? argument.mid(2).section(QLatin1Char('='), 0, 0) : argument.mid(1, 1);
        if (unknown.contains(name)) {
            return argument;
        }
    }
    // Reached when the unknown letter is not the first of its group. In "-hx" the "h" is known, so
    // the loop passes over it, and "-x" is put together from the parser's list instead.
    return (unknown.first().size() > 1 ? QStringLiteral("--") : QStringLiteral("-")) + unknown.first();
}

// Reads a pipe, FIFO or device to its end, or one byte past the bound.
bool readBounded(int fd, QByteArray *content)
{
    char chunk[64 * 1024];
    // The test comes before each read, so the last chunk can carry the content past the bound by
    // up to 64 KiB. Returning true only means that no read failed: the caller has to compare the
    // size to tell a complete input from one cut short.
    while (content->size() <= CertificatesModel::maximumFileSize) {
        const ssize_t n = ::read(fd, chunk, sizeof chunk);
        if (n > 0) {
            content->append(chunk, int(n));
        } else if (n == 0) {
            // A read of zero bytes is the end of the input, so an empty pipe gives true with empty
            // content.
            return true;
        } else if (errno != EINTR) {
            // A read interrupted by a signal is tried again. Any other error ends the loop with
            // errno still set for the caller, and whatever was read so far stays in the content.
            return false;
        }
    }
    return true;
}

// Turns one property into JSON by its type. Enumerations are tested first because their values
// have a type of their own that the switch does not list.
QJsonValue propertyValue(const QMetaProperty &property, const QVariant &value)
{
    if (property.isEnumType()) {
        const char *key = property.enumerator().valueToKey(value.toInt());
        // A value without a name in the enumeration has no key and is written as its number, so
        // the field can be a string or a number.
        return key ? QJsonValue(QString::fromLatin1(key)) : QJsonValue(value.toInt());
    }
    switch (value.userType()) {
    case QMetaType::QDate: {
        const QDate date = value.toDate();
        // An invalid date becomes an empty string rather than null or a missing field, so readers
        // of the output can count on a string. Date-times below follow the same rule.
        return date.isValid() ? date.toString(Qt::ISODate) : QString();
    }
    case QMetaType::QDateTime: {
        const QDateTime dt = value.toDateTime();
        return dt.isValid() ? dt.toString(Qt::ISODate) : QString();
    }
    case QMetaType::QUrl:
        return value.toUrl().toString();
    case QMetaType::QByteArray:
        return QString::fromLatin1(value.toByteArray().toBase64());
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
        return value.toLongLong();
    case QMetaType::Bool:
        return value.toBool();
    case QMetaType::Double:
        return value.toDouble();
    default:
        // Strings end up here, and so does every type without a case above. A type that QVariant
        // cannot convert gives an empty string, so a new kind of property may need its own case.
        return value.toString();
    }
}

// Builds the JSON object of one model row. The source is the FILE as the user gave it, which for
// piped input differs from the path the model read. QJsonObject sorts its keys, so the order
// written here is not the order printed.
QJsonObject describe(const QString &source, const CertificatesModel &model, int row)
{
    // Indexed by the number from TypeRole, so the order must follow the model's types: 1 gives
    // "test", while 3 or a negative number gives "unknown" below.
    static const char *const kinds[] = { "vaccination", "test", "recovery" };
    const QModelIndex index = model.index(row);
    const QVariant record = model.data(index, CertificatesModel::CertificateRole);
    const int kind = model.data(index, CertificatesModel::TypeRole).toInt();

    QJsonObject properties;
    // The properties are found through the meta-object, so one added to a certificate class shows
    // up without a change here. A record whose type has no meta-object leaves "properties" an
    // empty object.
    if (const QMetaObject *meta = QMetaType::metaObjectForType(record.userType())) {
        // Starting at propertyOffset() takes the properties the class itself declares and leaves
        // out inherited ones.
        for (int i = meta->propertyOffset(); i < meta->propertyCount(); ++i) {
            const QMetaProperty property = meta->property(i);
            properties.insert(QString::fromLatin1(property.name()),
                              propertyValue(property, property.readOnGadget(record.constData())));
        }
    }
    const QDateTime relevantUntil = OrvoHealthCertificate::relevantUntil(record);

    return QJsonObject {
        { QStringLiteral("schema"), schemaVersion },
        { QStringLiteral("source"), source },
        { QStringLiteral("type"), QString::fromLatin1(kind >= 0 && kind < 3 ? kinds[kind] : "unknown") },
        { QStringLiteral("properties"), properties },
        { QStringLiteral("relevantUntil"), relevantUntil.isValid() ? relevantUntil.toString(Qt::ISODate) : QString() },
    };
}

// One line per trust file of the trust folders.
void listTrust()
{
    const auto entries = OrvoTrustLists::list();
    for (const auto &entry : entries) {
        // These fields are present for every entry. Those added below appear only when they have
        // something to say, so a missing "builtIn" or "switchedOff" means false and a missing
        // "verification" means not checked.
        QJsonObject object {
            { QStringLiteral("schema"), schemaVersion },
            { QStringLiteral("path"), entry.path },
            { QStringLiteral("kind"), OrvoTrustLists::kindName(entry.kind) },
            { QStringLiteral("signers"), entry.signers },
            { QStringLiteral("date"), entry.date.isValid() ? entry.date.toString(Qt::ISODate) : QString() },
            { QStringLiteral("used"), entry.used() },
            { QStringLiteral("reason"), OrvoTrustLists::stateName(entry.state) },
        };
        if (entry.verification() != OrvoTrustLists::NotChecked) {
            object.insert(QStringLiteral("verification"), OrvoTrustLists::verificationName(entry.verification()));
        }
        if (!entry.signatureFile.isEmpty()) {
            object.insert(QStringLiteral("signatureFile"), entry.signatureFile);
        }
        if (!entry.signedList.isEmpty()) {
            object.insert(QStringLiteral("signedList"), entry.signedList);
        }
        if (!entry.conflicts.isEmpty()) {
            object.insert(QStringLiteral("conflicts"), QJsonArray::fromStringList(entry.conflicts));
        }
        if (!entry.issuer.isEmpty()) {
            object.insert(QStringLiteral("issuer"), entry.issuer);
        }
        if (entry.signatureExpiry.isValid()) {
            object.insert(QStringLiteral("signatureExpiry"), entry.signatureExpiry.toString(Qt::ISODate));
        }
        if (entry.builtIn) {
            object.insert(QStringLiteral("builtIn"), true);
        }
        if (entry.switchedOff) {
            object.insert(QStringLiteral("switchedOff"), true);
        }
        if (!entry.kidMismatches.isEmpty()) {
            object.insert(QStringLiteral("kidMismatches"), QJsonArray::fromStringList(entry.kidMismatches));
        }
        // Compact JSON holds no line breaks, and control characters inside strings are escaped, so
        // each object stays on one line and "%s" cannot end early at a null character.
        std::fprintf(stdout, "%s\n", QJsonDocument(object).toJson(QJsonDocument::Compact).constData());
    }
    std::fflush(stdout);
}

} // namespace

int main(int argc, char *argv[])
{
    // No window and no clipboard: a plain application starts faster than a
    // graphical one, and PDF pages and pictures are drawn without it. Only writing
    // a PDF document needs fonts, and so a graphical one, without a screen.
    const bool drawing = std::any_of(argv + 1, argv + argc, [](const char *arg) {
        return std::strcmp(arg, "--pdf") == 0 || std::strncmp(arg, "--pdf=", 6) == 0;
    });
    // Has to be set before the application is constructed, which is when Qt picks its platform. A
    // platform the user has set is kept.
    if (drawing && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    std::unique_ptr<QCoreApplication> application(drawing ? new QGuiApplication(argc, argv)
                                                          : new QCoreApplication(argc, argv));
    QCoreApplication::setApplicationName(QStringLiteral("sanivo-inspect"));
    QCoreApplication::setApplicationVersion(QStringLiteral(SANIVO_VERSION_STRING));
    OrvoLocalizedString::setApplicationDomain("sanivo");

    QCommandLineParser parser;
    parser.setApplicationDescription(
        i18n("Shows what Sanivo would import from each FILE, as one JSON object per line for every certificate "
             "found, without touching your stored certificates. \"-\" is standard input. Errors go to standard "
             "error. The exit status is 0 when every FILE held at least one certificate, 1 otherwise, and 2 "
             "when the command line is wrong."));
    parser.addHelpOption();
    parser.addVersionOption();
    const QCommandLineOption trustDir(QStringLiteral("trust-dir"),
                                      i18n("Also trust the signer certificates and trust lists in DIR."),
                                      QStringLiteral("DIR"));
    parser.addOption(trustDir);
    const QCommandLineOption listTrustOption(
        QStringLiteral("list-trust"),
        i18n("List every trust file of the trust folders, as one JSON object per line, and exit."));
    parser.addOption(listTrustOption);
    const QCommandLineOption pdfOption(
        QStringLiteral("pdf"),
        i18n("Also draw every certificate found into the PDF document OUT, as Sanivo exports it."),
        QStringLiteral("OUT"));
    parser.addOption(pdfOption);
    const QCommandLineOption layoutOption(
        QStringLiteral("layout"),
        i18n(
            "Layout of the PDF document: \"page\" (one certificate per page, the default) or \"card\" (wallet cards)."),
        QStringLiteral("LAYOUT"), QStringLiteral("page"));
    parser.addOption(layoutOption);
    const QCommandLineOption noDefaultTrust(
        QStringLiteral("no-default-trust"),
        i18n("Trust only the folders named with --trust-dir: not your own trust folder, the system's or the trust "
             "lists that come with Sanivo."));
    parser.addOption(noDefaultTrust);
    const QCommandLineOption updateTrust(
        QStringLiteral("update-trust"),
        i18n("Fetch fresh copies of the trust lists that come with Sanivo (over HTTPS, from their publishers), keep "
             "those that are newer and check out, and exit. Nothing else is ever downloaded or sent."));
    parser.addOption(updateTrust);
    parser.addPositionalArgument(QStringLiteral("FILE"), i18n("Certificate file, PDF document, image or wallet pass."),
                                 QStringLiteral("FILE..."));
    const QStringList arguments = QCoreApplication::arguments();
    // parse() only records what it finds, whereas process() would print the error and exit by
    // itself with status 1. This way a wrong command line gives status 2 and the hint about names
    // that begin with "-".
    if (!parser.parse(arguments)) {
        const QString option = unknownOption(arguments, parser);
        if (option.isEmpty()) {
            return usageError(parser.errorText());
        }
        printError(i18n("unknown option \"%1\"", option));
        std::fprintf(stderr, "%s\n",
                     qPrintable(i18n("To read a file whose name begins with \"-\", put \"--\" before it: "
                                     "sanivo-inspect -- %1",
                                     option)));
        return UsageError;
    }
    // With parse() these two options must be acted on here. Both calls end the process, so nothing
    // below runs after them.
    if (parser.isSet(QStringLiteral("help"))) {
        parser.showHelp(0);
    }
    if (parser.isSet(QStringLiteral("version"))) {
        parser.showVersion();
    }

    const QStringList files = parser.positionalArguments();
    // The lists of the user's folder that the user chose to use in the window count here too.
    const QSet<QByteArray> confirmations = CertificatesModel::storedTrustConfirmations();
    OrvoTrustLists::setConfirmed(confirmations);
    if (parser.isSet(noDefaultTrust)) {
        OrvoTrustLists::setDefaultFolders(false);
    }
    // The modes are tried in order: updating wins over listing, and both return before the layout
    // and the FILE arguments are looked at. This branch also has to stay above the change of
    // XDG_CONFIG_HOME, as it needs the user's real settings.
    if (parser.isSet(updateTrust)) {
        // Sources and time bound as Sanivo's own settings give them.
        const QSettings settings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("sanivo"),
                                 QStringLiteral("sanivo"));
        TrustUpdater updater;
        updater.readSettings(settings);
        // Stays false unless the updater reports success. It decides both the stream the message
        // goes to and the exit status.
        bool ok = false;
        QObject::connect(&updater, &TrustUpdater::finished, application.get(), [&](bool succeeded) {
            ok = succeeded;
            QCoreApplication::quit();
        });
        updater.update();
        QCoreApplication::exec();
        std::fprintf(ok ? stdout : stderr, "%s\n", updater.message().toUtf8().constData());
        return ok ? 0 : 1;
    }
    if (parser.isSet(listTrustOption)) {
        // The folders have to be added before the list is made, or their files would be missing
        // from it.
        for (const QString &dir : parser.values(trustDir)) {
            OrvoHealthCertificate::addTrustDirectory(dir);
        }
        listTrust();
        return 0;
    }
    const auto layout = PaperRenderer::layoutFromName(parser.value(layoutOption));
    // Checked even without "--pdf", where the default "page" passes, so a mistyped layout ends the
    // run before any FILE is read. The value is dereferenced unchecked when the PDF document is
    // written.
    if (!layout) {
        return usageError(i18n("Unknown layout: %1", parser.value(layoutOption)));
    }
    if (files.isEmpty()) {
        return usageError(i18n("no FILE given"));
    }
    for (const QString &dir : parser.values(trustDir)) {
        OrvoHealthCertificate::addTrustDirectory(dir);
    }

    // A private, throw-away configuration: the user's stored list is never read or written.
    QTemporaryDir config;
    // The folder also holds the copies of piped input, so it must outlive the imports. It is
    // declared before the model, which is therefore destroyed first, and is removed with its
    // contents when main returns.
    if (!config.isValid()) {
        printError(i18n("cannot create a temporary folder"));
        return NotAllFound;
    }
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(config.path()));
    // Names a path inside the temporary folder that is not created here, so that no system-wide
    // configuration is picked up either.
    qputenv("XDG_CONFIG_DIRS", QFile::encodeName(config.filePath(QStringLiteral("none"))));

    // The error is printed once, as the model reports it; its log line would say it again.
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext &context, const QString &text) {
        // The prefix has to match the start of the model's log line. All other messages still go
        // to standard error in Qt's usual format.
        if (!text.startsWith(QLatin1String("Failed to import "))) {
            std::fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, context, text)));
        }
    });

    // A regular file is read by the model. "-", pipes, FIFOs and devices are read here,
    // within the same bound, and imported from a copy; an empty path marks a FILE already
    // reported.
    QStringList paths;
    bool allFound = true;
    for (const QString &file : files) {
        // Each pass of the loop adds exactly one entry to paths, here an empty one, so that
        // paths.at(i) keeps belonging to files.at(i).
        const auto failed = [&](const QString &reason) {
            fileError(file, reason);
            paths.append(QString());
            allFound = false;
        };
        const bool standardInput = file == QLatin1String("-");
        const int fd = standardInput ? STDIN_FILENO : ::open(QFile::encodeName(file).constData(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) {
            failed(QString::fromLocal8Bit(std::strerror(errno)));
            continue;
        }
        // The open descriptor is examined rather than the name, so the answer is about the very
        // thing that was opened.
        struct stat info = {};
        const bool statted = ::fstat(fd, &info) == 0;
        const int statError = errno;
        // Standard input redirected from a regular file still takes the copying route below,
        // because "-" gives the model no path to open.
        if (statted && S_ISREG(info.st_mode) && !standardInput) {
            ::close(fd);
            if (info.st_size > CertificatesModel::maximumFileSize) {
                failed(tooLarge());
            } else {
                paths.append(file);
            }
            continue;
        }
        QByteArray content;
        bool read = false;
        int readError = 0;
        if (!statted) {
            readError = statError;
        } else if (S_ISDIR(info.st_mode)) {
            // Opening a folder for reading succeeds, so it is turned away here with the system's
            // usual message.
            readError = EISDIR;
        } else {
            read = readBounded(fd, &content);
            // Saved at once, since close() below may change errno. After a successful read the
            // value means nothing and is not used.
            readError = errno;
        }
        // Standard input stays open: were it closed, the next open() could be given descriptor 0,
        // and a later "-" would read that file instead.
        if (!standardInput) {
            ::close(fd);
        }
        if (!read) {
            failed(QString::fromLocal8Bit(std::strerror(readError)));
            continue;
        }
        if (content.size() > CertificatesModel::maximumFileSize) {
            failed(tooLarge());
            continue;
        }
        // The count of entries so far makes the name unique: the third FILE, if piped, becomes
        // "input-2", whether or not the first two could be read.
        const QString copy = config.filePath(QStringLiteral("input-%1").arg(paths.size()));
        QFile out(copy);
        if (!out.open(QIODevice::WriteOnly) || out.write(content) != content.size()) {
            failed(i18n("cannot copy it to a temporary file"));
            continue;
        }
        paths.append(copy);
    }

    CertificatesModel model(false);
    OrvoTrustLists::setConfirmed(confirmations);
    // Looking at a trust list must not add it.
    model.setAddsTrustLists(false);
    // Every document by a reader of its own, up to one per processor; results in argument order.
    model.setParallelReads(QThread::idealThreadCount());
    // Position in sources and imported of the document whose signals are arriving. It moves on
    // once per importFinished, which works only because results come in the order of the import
    // calls. For "a", a missing file and "b", sources holds "a" and "b", and "b" has position 1.
    int current = 0;
    QStringList sources;
    QVector<int> rows;
    // Rows are gathered until the document is finished, then described together and cleared for
    // the next one.
    QObject::connect(&model, &CertificatesModel::certificateImported, [&](int row) { rows.append(row); });
    QStringList imported;
    bool failed = false;
    QObject::connect(&model, &CertificatesModel::importError, [&](const QString &error) {
        failed = true;
        // The user sees the FILE as given, while the path actually imported is what has to be
        // removed from the model's message. For piped input that is the temporary copy.
        fileError(sources.value(current), reasonOf(error, imported.value(current)));
    });
    QVector<PaperRenderer::Certificate> drawn;
    QObject::connect(&model, &CertificatesModel::importFinished, [&](const QUrl &) {
        for (const int row : qAsConst(rows)) {
            if (drawing) {
                drawn += PaperRenderer::fromModel(model, row);
            }
            const QJsonObject object = describe(sources.at(current), model, row);
            std::fprintf(stdout, "%s\n", QJsonDocument(object).toJson(QJsonDocument::Compact).constData());
        }
        std::fflush(stdout);
        rows.clear();
        // Failures add up: once one document has failed, or one FILE could not be read above, the
        // final status stays 1. The flag itself is reset so that it speaks for the next document
        // alone.
        allFound = allFound && !failed;
        failed = false;
        ++current;
    });

    for (int i = 0; i < paths.size(); ++i) {
        if (paths.at(i).isEmpty()) {
            continue;
        }
        // Both lists are extended before the import starts, so the handlers find the names
        // whenever the signals come.
        sources.append(files.at(i));
        imported.append(paths.at(i));
        model.importCertificate(QUrl::fromLocalFile(paths.at(i)));
    }
    // The handlers fill drawn and allFound, so neither is complete until all imports are done.
    model.waitForImports();
    if (parser.isSet(pdfOption)) {
        QString error;
        // Written even if some FILE failed, with the certificates that were found, in argument
        // order.
        if (!PaperRenderer::writePdf(parser.value(pdfOption), drawn, *layout, &error)) {
            std::fprintf(stderr, "%s\n", error.toUtf8().constData());
            return NotAllFound;
        }
    }
    return allFound ? AllFound : NotAllFound;
}
