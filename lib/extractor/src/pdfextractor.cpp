// SPDX-FileCopyrightText: 2026 The Sanivo developers <developers@sanivo.org>
// SPDX-License-Identifier: GPL-2.0-or-later

#include "documentextractors.h"
#include "extractorlimits.h"
#include "extractorlogging.h"
#include "pdfanswer.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QStringList>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <ctime>
#include <utility>

// Has a separate reader process read a PDF and turns its answer into a document tree. extractPdf()
// starts the process with the document as a sealed memory file on standard input, collects its
// standard output through a pipe until that closes, then reaps it, with one deadline over both
// waits. What goes wrong on the way is kept as text in the process object, and pdfTree() decodes
// the answer only while that text is empty. The object also holds pid, pipe end and pidfd, where a
// negative value means none; its destructor kills and closes what is left.
extern char **environ;

namespace Tripdoc {

namespace {

QString executableDir()
{
    if (QCoreApplication::instance()) {
        return QCoreApplication::applicationDirPath();
    }
    return QFileInfo(QFile::symLinkTarget(QStringLiteral("/proc/self/exe"))).absolutePath();
}

QStringList readerDirs()
{
    // Set, it is the only place looked at, so that a wrong folder shows.
    const QString chosen = qEnvironmentVariable("SANIVO_PLUGIN_DIR");
    if (!chosen.isEmpty()) {
        return { chosen };
    }
    const QString exeDir = executableDir();
    // In order of preference, since readerPath() takes the first executable match. cleanPath()
    // resolves the dots as text: /opt/a/bin gives /opt/a/libexec/sanivo.
    QStringList dirs { QDir::cleanPath(exeDir + QLatin1String("/../libexec/sanivo")),
                       QDir::cleanPath(exeDir + QLatin1String("/../" SANIVO_PDF_READER_RELATIVE_DIR)),
                       QStringLiteral(SANIVO_PDF_READER_INSTALL_DIR) };
    dirs.removeDuplicates();
    return dirs;
}

// Looked up for every document, so that it may be installed while the
// program runs; its absence is reported once.
QByteArray readerPath()
{
    const QStringList dirs = readerDirs();
    for (const QString &dir : dirs) {
        const QByteArray path = QFile::encodeName(dir + QLatin1String("/" SANIVO_PDF_READER_FILE));
        if (access(path.constData(), X_OK) == 0) {
            return path;
        }
    }
    static std::atomic_flag reported = ATOMIC_FLAG_INIT;
    // test_and_set() returns the old value, so among several threads the warning comes from the
    // first alone.
    if (!reported.test_and_set()) {
        qCWarning(lcExtractor, "PDF documents cannot be read: no %s in %s", SANIVO_PDF_READER_FILE,
                  qPrintable(dirs.join(QLatin1String(", "))));
    }
    return {};
}

// Closes its descriptor on destruction, which covers the early returns below. It cannot be copied,
// as two owners would close one number twice; release() gives ownership away.
class Fd
{
public:
    explicit Fd(int fd = -1)
        : m_fd(fd)
    { }
    ~Fd() { reset(); }
    Fd(const Fd &) = delete;
    Fd &operator=(const Fd &) = delete;

    int get() const { return m_fd; }
    int release() { return std::exchange(m_fd, -1); }
    void reset(int fd = -1)
    {
        if (m_fd >= 0) {
            close(m_fd);
        }
        m_fd = fd;
    }

private:
    int m_fd;
};

// Above the standard streams, so that dup2() onto them always clears close-on-exec.
int aboveStandardStreams(int fd)
{
    if (fd < 0 || fd > STDERR_FILENO) {
        return fd;
    }
    const int moved = fcntl(fd, F_DUPFD_CLOEXEC, STDERR_FILENO + 1);
    close(fd);
    return moved;
}

// The document goes in as a sealed memory file on standard input: nothing to
// write while the reader runs, and no name the document could choose.
int documentFile(const QByteArray &data)
{
    Fd fd(aboveStandardStreams(memfd_create("sanivo-pdf", MFD_CLOEXEC | MFD_ALLOW_SEALING)));
    if (fd.get() < 0) {
        return -1;
    }
    qint64 done = 0;
    while (done < data.size()) {
        const ssize_t n = write(fd.get(), data.constData() + done, size_t(data.size() - done));
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return -1;
        }
        done += n;
    }
    // The offset stands at the end after writing and is shared with the reader's descriptor:
    // without the rewind it would read an empty document. Sealing comes last because the write
    // seal forbids further writes.
    if (lseek(fd.get(), 0, SEEK_SET) != 0
        || fcntl(fd.get(), F_ADD_SEALS, F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_WRITE | F_SEAL_SEAL) != 0) {
        return -1;
    }
    return fd.release();
}

} // namespace

PdfReaderProcess::~PdfReaderProcess()
{
    stop();
    if (output >= 0) {
        close(output);
    }
    if (exited >= 0) {
        close(exited);
    }
}

void PdfReaderProcess::stop()
{
    if (pid > 0) {
        // The whole group: whatever the reader started goes with it.
        kill(-pid, SIGKILL);
        kill(pid, SIGKILL);
        while (waitpid(pid, nullptr, 0) < 0 && errno == EINTR) { }
        // A later call must not signal this number, which the system may hand out again.
        pid = -1;
    }
}

bool PdfReaderProcess::start(const QByteArray &data)
{
    const QByteArray reader = readerPath();
    if (reader.isEmpty()) {
        problem = QStringLiteral("is not installed");
        return false;
    }
    Fd document(documentFile(data));
    int pipeFds[2];
    if (document.get() < 0 || pipe2(pipeFds, O_CLOEXEC) != 0) {
        problem = QStringLiteral("cannot hand the document over (%1)").arg(QString::fromLocal8Bit(strerror(errno)));
        return false;
    }
    Fd out(aboveStandardStreams(pipeFds[0]));
    // Becomes the reader's standard output. This copy closes when start() returns; kept open, it
    // would keep the pipe from reporting its end.
    Fd input(aboveStandardStreams(pipeFds[1]));

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The actions run in the order added: closefrom has to follow both dup2() calls, whose sources
    // it closes.
    posix_spawn_file_actions_adddup2(&actions, document.get(), STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, input.get(), STDOUT_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addclosefrom_np(&actions, STDERR_FILENO + 1);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t none, all;
    sigemptyset(&none);
    sigfillset(&all);
    // The signal mask and ignored signals survive exec, so both are reset rather than passed on
    // from this program.
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &all);
    // A group of its own, so that killing it reaches every process it may have started.
    posix_spawnattr_setpgroup(&attributes, 0);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETPGROUP);

    char *const argv[] = { const_cast<char *>(reader.constData()), nullptr };
    const int spawned = posix_spawn(&pid, reader.constData(), &actions, &attributes, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    if (spawned != 0) {
        pid = -1;
        problem = QStringLiteral("cannot start %1 (%2)")
                      .arg(QFile::decodeName(reader), QString::fromLocal8Bit(strerror(spawned)));
        return false;
    }
    output = out.release();
    // Without O_NONBLOCK readOutput() could hang in read() once the pipe is drained, past the
    // deadline.
    fcntl(output, F_SETFL, fcntl(output, F_GETFL) | O_NONBLOCK);
    // Readable once the reader has ended; without it the wait polls.
    exited = int(syscall(SYS_pidfd_open, pid, 0));
    return true;
}

// Takes what is ready: true while the pipe stays open, false once it is closed and output is -1.
// End of file and a read error look alike here; decodePdfAnswer() decides whether the bytes are a
// complete answer.
bool PdfReaderProcess::readOutput()
{
    char chunk[64 * 1024];
    for (;;) {
        const ssize_t n = read(output, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0 && errno == EAGAIN) {
            return true;
        }
        if (n <= 0) {
            close(output);
            output = -1;
            return false;
        }
        // Tested before appending, so answer cannot outgrow the bound. stop() clears pid, so
        // reap() later leaves this problem text alone.
        if (answer.size() + n > maxPdfAnswerSize()) {
            problem = QStringLiteral("stopped: answer longer than %1 bytes").arg(maxPdfAnswerSize());
            stop();
            close(output);
            output = -1;
            return false;
        }
        answer.append(chunk, int(n));
        if (n < qint64(sizeof chunk)) {
            return true;
        }
    }
}

// True once there is no process left to collect; false while it still runs and wait is false.
bool PdfReaderProcess::reap(bool wait)
{
    if (pid <= 0) {
        return true;
    }
    // Looked at without collecting it: until then its number, and so its group's, stays taken.
    siginfo_t info {};
    int looked;
    do {
        looked = waitid(P_PID, id_t(pid), &info, WEXITED | WNOWAIT | (wait ? 0 : WNOHANG));
    } while (looked < 0 && errno == EINTR);
    // With WNOHANG, success can also mean that nothing has ended yet; si_pid is 0 then.
    if (looked == 0 && info.si_pid == 0) {
        return false;
    }
    // Anything the reader left running in its group goes too.
    kill(-pid, SIGKILL);
    int status = 0;
    pid_t ended;
    do {
        ended = waitpid(pid, &status, 0);
    } while (ended < 0 && errno == EINTR);
    // A problem set here makes pdfTree() drop even a complete answer: exit status 4, a failed
    // write in the reader, gives "ended with exit status 4".
    if (ended < 0) {
        problem = QStringLiteral("lost (%1)").arg(QString::fromLocal8Bit(strerror(errno)));
    } else if (WIFSIGNALED(status)) {
        problem = QStringLiteral("ended by signal %1").arg(WTERMSIG(status));
    } else if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        problem = QStringLiteral("ended with exit status %1").arg(WEXITSTATUS(status));
    }
    pid = -1;
    return true;
}

// stop() collects the process itself, so reap() cannot replace this text with "ended by signal 9".
void PdfReaderProcess::timedOut()
{
    problem = QStringLiteral("stopped after %1 s").arg(readerTimeLimitMs() / 1000.0);
    stop();
}

// The reader stops searching at its own limit; the grace leaves it time to send what it found.
int readerTimeLimitMs()
{
    return Limits::MaxPdfMilliseconds + Limits::PdfReaderGraceMilliseconds;
}

ExtractorDocumentNode pdfTree(const PdfReaderProcess &reader)
{
    auto root = ExtractorDocumentNode::create(QStringLiteral("application/pdf"));
    QString problem = reader.problem;
    std::optional<QVector<PdfCode>> codes;
    if (problem.isEmpty()) {
        codes = decodePdfAnswer(reader.answer);
        if (!codes) {
            problem = QStringLiteral("gave a malformed answer");
        }
    }
    // An empty list is a valid answer, from a PDF without codes, and logs nothing. The text
    // compared below must stay the one start() sets.
    if (!codes) {
        // Its absence is reported once, by readerPath().
        if (problem != QLatin1String("is not installed")) {
            qCWarning(lcExtractor, "PDF document not read: its reader %s", qPrintable(problem));
        }
        return root;
    }
    for (const PdfCode &code : *codes) {
        root.appendChild(barcodeNode(code.picture, code.payload));
    }
    return root;
}

ExtractorDocumentNode extractPdf(const QByteArray &data)
{
    PdfReaderProcess reader;
    if (reader.start(data)) {
        const QDeadlineTimer deadline(readerTimeLimitMs());
        while (reader.output >= 0) {
            pollfd ready { reader.output, POLLIN, 0 };
            // Floored at 0 because poll() takes a negative timeout as no limit.
            const int waited = poll(&ready, 1, int(std::max<qint64>(deadline.remainingTime(), 0)));
            if (waited < 0 && errno == EINTR) {
                continue;
            }
            if (waited <= 0) {
                reader.timedOut();
                break;
            }
            reader.readOutput();
        }
        // Closing its output does not end the reader: wait for it within the deadline as well.
        while (!reader.reap(false)) {
            if (deadline.hasExpired()) {
                reader.problem = QStringLiteral("stopped after closing its output");
                reader.stop();
                break;
            }
            // With a pidfd the poll returns as soon as the reader ends; without one, a count of 0
            // makes it a plain sleep of at most 10 ms between looks.
            pollfd gone { reader.exited, POLLIN, 0 };
            poll(&gone, reader.exited < 0 ? 0 : 1, int(std::min<qint64>(deadline.remainingTime(), 10)));
        }
    }
    return pdfTree(reader);
}

} // namespace Tripdoc
