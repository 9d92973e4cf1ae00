/*
 * Runs a private PulseAudio daemon and a pacat player as children of the test, plus a thread that
 * writes generated float samples through a pipe into pacat. pacat plays them into a null sink
 * whose monitor is remapped as the microphone. start() writes client.conf, spawns the daemon,
 * polls with pactl until the microphone appears, exports the client variables into this process,
 * then opens the pipe and starts the player and the feeder. stop() raises the stop flag, ends the
 * player so a blocked write fails, joins the feeder and ends the daemon; the destructor calls it.
 */
#include "lmrtestsound.h"

#include <QByteArray>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStringList>
#include <QThread>
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <pthread.h>
#include <random>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

// Sample rate of the player's raw stream and of the sine's phase step.
const int kRate = 48000;
const int kBlockFrames = 480; // 10 ms

// fork + exec with the child dying with us; stdin from inFd when >= 0, output to logPath.
pid_t spawn(const QStringList &args, const QStringList &env, int inFd, const QString &logPath)
{
    // All strings are converted before fork, so the child does no allocation between fork and
    // exec.
    std::vector<QByteArray> argBytes, envBytes;
    for (const QString &a : args)
        argBytes.push_back(a.toLocal8Bit());
    for (const QString &e : env)
        envBytes.push_back(e.toLocal8Bit());
    std::vector<char *> argv, envp;
    for (auto &a : argBytes)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    for (auto &e : envBytes)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    const QByteArray log = logPath.toLocal8Bit();
    // Taken before fork so the child can tell whether the parent died before PR_SET_PDEATHSIG took
    // effect.
    const pid_t parent = getpid();
    pid_t pid = fork();
    // Parent side: the child's pid, or -1 when fork failed.
    if (pid != 0)
        return pid;
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    // The parent is already gone, so the death signal would never come; the child quits at once
    // with 127.
    if (getppid() != parent)
        _exit(127);
    // A given fd becomes the child's stdin; -1 leaves stdin inherited.
    if (inFd >= 0) {
        dup2(inFd, STDIN_FILENO);
        close(inFd);
    }
    // Output and errors both append to the log; if it cannot be opened the child keeps the
    // parent's streams.
    int out = open(log.constData(), O_WRONLY | O_CREAT | O_APPEND, 0600);
    if (out >= 0) {
        dup2(out, STDOUT_FILENO);
        dup2(out, STDERR_FILENO);
    }
    // execvpe searches PATH and uses envp as the whole environment; 127 reports a failed exec.
    execvpe(argv[0], argv.data(), envp.data());
    _exit(127);
}

// SIGTERM, then up to 100 polls 20 ms apart (about 2 s), then SIGKILL and a blocking wait; pid
// becomes -1, so a later call returns at once.
void endChild(pid_t &pid)
{
    if (pid <= 0)
        return;
    kill(pid, SIGTERM);
    int status = 0;
    for (int i = 0; i < 100 && waitpid(pid, &status, WNOHANG) == 0; ++i)
        QThread::msleep(20);
    if (waitpid(pid, &status, WNOHANG) == 0) {
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
    }
    pid = -1;
}

} // namespace

LMRTestSoundServer::~LMRTestSoundServer()
{
    stop();
}

QString LMRTestSoundServer::serverAddress() const
{
    return QStringLiteral("unix:") + m_dir.filePath(QStringLiteral("native"));
}

bool LMRTestSoundServer::start()
{
    if (!m_dir.isValid()) {
        m_error = QStringLiteral("no runtime folder");
        return false;
    }
    const QString dir = m_dir.path();
    QDir().mkpath(dir + "/pulse");
    // Clients never start a daemon of their own, whatever the user's configuration says.
    QFile clientConf(dir + "/client.conf");
    if (!clientConf.open(QIODevice::WriteOnly) || clientConf.write("autospawn = no\n") < 0) {
        m_error = QStringLiteral("cannot write client.conf");
        return false;
    }
    clientConf.close();
    // The daemon and the player see only these variables, with HOME and the XDG folders inside the
    // temporary folder, so neither reads the user's own configuration.
    const QStringList env = {"HOME=" + dir,
                             "XDG_RUNTIME_DIR=" + dir,
                             "XDG_CONFIG_HOME=" + dir + "/config",
                             "PULSE_RUNTIME_PATH=" + dir + "/pulse",
                             "PULSE_CLIENTCONFIG=" + dir + "/client.conf",
                             "PULSE_SERVER=" + serverAddress(),
                             "PATH=" + qEnvironmentVariable("PATH")};
    // The microphone is a remap of a null sink's monitor: a capture device that is not a
    // monitor, fed by whatever the player writes into the feed sink.
    m_daemon =
        spawn({"pulseaudio", "--daemonize=no", "--exit-idle-time=-1", "-n", "--use-pid-file=no",
               "--log-target=stderr",
               "--load=module-native-protocol-unix auth-anonymous=1 socket=" + m_dir.filePath("native"),
               "--load=module-null-sink sink_name=lmr_test_speakers rate=48000",
               "--load=module-null-sink sink_name=lmr_test_mic_feed rate=48000",
               QStringLiteral("--load=module-remap-source master=lmr_test_mic_feed.monitor source_name=") +
                   kMicrophone},
              env, -1, dir + "/pulseaudio.log");
    // m_daemon is -1 when fork failed; on any failure the daemon's log becomes the error text.
    if (m_daemon < 0 || !waitForServer(15000)) {
        QFile log(dir + "/pulseaudio.log");
        log.open(QIODevice::ReadOnly);
        m_error = QStringLiteral("pulseaudio did not come up: ") + QString::fromLocal8Bit(log.readAll());
        stop();
        return false;
    }
    // Only the runtime and Pulse variables are exported to this process; HOME, PATH and
    // XDG_CONFIG_HOME keep their values.
    for (const QString &e : env) {
        const int eq = e.indexOf('=');
        if (!e.startsWith("HOME=") && !e.startsWith("PATH=") && !e.startsWith("XDG_CONFIG_HOME="))
            qputenv(e.left(eq).toLocal8Bit().constData(), e.mid(eq + 1).toLocal8Bit());
    }

    int pipeFds[2];
    // O_CLOEXEC keeps both ends out of every child; only the duplicated read end reaches pacat.
    if (pipe2(pipeFds, O_CLOEXEC) != 0) {
        m_error = QStringLiteral("pipe: ") + QString::fromLocal8Bit(strerror(errno));
        stop();
        return false;
    }
    // A small pipe keeps what is queued (and so the delay of play()) short.
    fcntl(pipeFds[1], F_SETPIPE_SZ, 16384);
    // F_DUPFD picks the lowest free fd of at least 3, so it cannot be one of the standard
    // descriptors the child replaces with dup2.
    int readEnd = fcntl(pipeFds[0], F_DUPFD, 3); // without O_CLOEXEC, for the child
    close(pipeFds[0]);
    m_player = spawn({"pacat", "--playback", "--device=lmr_test_mic_feed", "--format=float32le",
                      "--rate=" + QString::number(kRate), "--channels=1", "--latency-msec=30", "--raw"},
                     env, readEnd, dir + "/pacat.log");
    // Once the parent's copy is closed, pacat holds the only read end, so its exit makes the
    // feeder's writes fail.
    close(readEnd);
    if (m_player < 0) {
        close(pipeFds[1]);
        m_error = QStringLiteral("pacat did not start");
        stop();
        return false;
    }
    m_stopping = false;
    // The thread owns the write end and closes it when it returns.
    m_feeder = std::thread([this, fd = pipeFds[1]] { feed(fd); });
    return true;
}

// Polls pactl every 100 ms (each run waits up to 5 s) until the remapped microphone is listed;
// gives up when the daemon has already exited, reaping it and setting its pid to -1.
bool LMRTestSoundServer::waitForServer(int timeoutMs)
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < timeoutMs) {
        QProcess info;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("PULSE_SERVER", serverAddress());
        env.insert("PULSE_CLIENTCONFIG", m_dir.filePath("client.conf"));
        info.setProcessEnvironment(env);
        info.start("pactl", {"list", "short", "sources"});
        if (info.waitForFinished(5000) && info.exitCode() == 0 && info.readAll().contains(kMicrophone))
            return true;
        if (waitpid(m_daemon, nullptr, WNOHANG) == m_daemon) {
            m_daemon = -1;
            return false;
        }
        QThread::msleep(100);
    }
    return false;
}

// Writes the chosen signal in 10 ms blocks; the pipe's back-pressure paces it in real time.
void LMRTestSoundServer::feed(int fd)
{
    // A player that went away is a failed write here, not a SIGPIPE for the whole test.
    sigset_t pipeSignal;
    sigemptyset(&pipeSignal);
    sigaddset(&pipeSignal, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipeSignal, nullptr);
    // Fixed seed, so every run plays the same noise.
    std::mt19937 random(30);
    // Standard deviation 10^(-30/20), about 0.0316, i.e. RMS -30 dBFS; each sample is clamped to
    // [-1, 1].
    std::normal_distribution<float> gauss(0.f, std::pow(10.f, -30.f / 20.f));
    // 10^(-20/20) = 0.1, the sine's peak.
    const float amplitude = std::pow(10.f, -20.f / 20.f);
    double phase = 0;
    std::vector<float> block(kBlockFrames);
    // m_signal is read once per block, so a play() change takes effect at the next 10 ms block.
    while (!m_stopping.load()) {
        const int signal = m_signal.load();
        for (float &sample : block) {
            if (signal == Tone)
                sample = amplitude * float(std::sin(phase));
            else if (signal == Noise)
                sample = std::clamp(gauss(random), -1.f, 1.f);
            else
                sample = 0.f;
            // The phase advances in every mode, by 2π·1000/48000 (2π/48) per sample, and wraps at
            // 2π to keep its precision.
            phase = std::fmod(phase + 2 * M_PI * 1000.0 / kRate, 2 * M_PI);
        }
        const char *bytes = reinterpret_cast<const char *>(block.data());
        size_t left = block.size() * sizeof(float);
        // A partial write continues where it stopped; EINTR retries.
        while (left > 0) {
            ssize_t n = write(fd, bytes, left);
            if (n < 0 && errno == EINTR)
                continue;
            // With SIGPIPE blocked, a closed player gives EPIPE here, which ends the thread.
            if (n <= 0) {
                close(fd);
                return;
            }
            bytes += n;
            left -= size_t(n);
        }
    }
    close(fd);
}

void LMRTestSoundServer::stop()
{
    // A second call finds both pids at -1 and no joinable thread, so it does nothing more.
    m_stopping = true;
    // The player goes first: its end breaks the feeder's pipe.
    endChild(m_player);
    if (m_feeder.joinable())
        m_feeder.join();
    endChild(m_daemon);
}
