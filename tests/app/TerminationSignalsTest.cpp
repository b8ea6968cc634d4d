// SIGTERM, SIGINT and SIGHUP end the application as a desktop logout does: caught on any
// thread, they reach the main thread as one quit request, and the real program started by
// the test quits through its release path with exit code 0.
#include "Patience.h"
#include "app/TerminationSignals.h"
#include "log/Log.h"

#include "ProgramRun.h"

#include <gtest/gtest.h>
#include <QCoreApplication>
#include <QTest>
#include <QThread>

#include <unistd.h>
#include <csignal>
#include <string>
#include <thread>

namespace orvelo {
namespace {

struct SignalCase {
    int number;
    const char* name;
};
constexpr SignalCase kSignals[] = {{SIGTERM, "SIGTERM"}, {SIGINT, "SIGINT"}, {SIGHUP, "SIGHUP"}};

// The signal as a process receives it from outside: on whichever thread the kernel picks,
// here deliberately not the main one.
void raiseOnAnotherThread(int number) {
    std::thread([number] { ::raise(number); }).join();
}

std::string receivedLine(const char* name) {
    return std::string("[APP-LIFECYCLE] ") + name + " received — quitting as at a logout";
}

TEST(TerminationSignals, EachSignalBecomesOneQuitRequestOnTheMainThread) {
    log::Recorder recorder;
    int requests = 0;
    bool onMainThread = true;
    TerminationSignals catcher([&] {
        ++requests;
        onMainThread = onMainThread && QThread::currentThread() == QCoreApplication::instance()->thread();
    });
    ASSERT_TRUE(catcher.isCatching());
    for (const auto& [number, name] : kSignals) {
        SCOPED_TRACE(name);
        const int before = requests;
        raiseOnAnotherThread(number);
        EXPECT_TRUE(QTest::qWaitFor([&] { return requests > before; }, test::kPatienceMs));
        EXPECT_EQ(requests, before + 1);
        EXPECT_TRUE(recorder.contains(receivedLine(name)));
    }
    EXPECT_TRUE(onMainThread);

    // Two signals before the loop looks make one request.
    raiseOnAnotherThread(SIGTERM);
    raiseOnAnotherThread(SIGHUP);
    EXPECT_TRUE(QTest::qWaitFor([&] { return requests == 4; }, test::kPatienceMs));
    QTest::qWait(50);
    EXPECT_EQ(requests, 4);
}

// The quit question runs a loop of its own (a modal alert) while the operator decides: a
// signal that comes meanwhile is told about, and the operator's answer stands.
TEST(TerminationSignals, ASignalWhileTheQuestionIsOpenDoesNotAskAgain) {
    log::Recorder recorder;
    int requests = 0;
    bool toldAboutTheSecond = false;
    TerminationSignals catcher([&] {
        ++requests;
        raiseOnAnotherThread(SIGINT);
        toldAboutTheSecond = QTest::qWaitFor(
            [&] {
                return recorder.contains(
                    "[APP-LIFECYCLE] SIGINT received while the quit question is open — answer it to quit or stay");
            },
            test::kPatienceMs);
    });
    raiseOnAnotherThread(SIGTERM);
    ASSERT_TRUE(QTest::qWaitFor([&] { return requests == 1 && toldAboutTheSecond; }, test::kPatienceMs));
    QTest::qWait(50);
    EXPECT_EQ(requests, 1);
}

TEST(TerminationSignals, ThePreviousHandlersComeBackAsItGoes) {
    struct sigaction ignore = {};
    ignore.sa_handler = SIG_IGN;
    struct sigaction original[std::size(kSignals)] = {};
    for (std::size_t index = 0; index < std::size(kSignals); ++index)
        ::sigaction(kSignals[index].number, &ignore, &original[index]);
    {
        TerminationSignals catcher([] {});
        for (const auto& [number, name] : kSignals) {
            struct sigaction current = {};
            ::sigaction(number, nullptr, &current);
            EXPECT_NE(current.sa_handler, SIG_IGN) << name;
        }
    }
    for (std::size_t index = 0; index < std::size(kSignals); ++index) {
        struct sigaction current = {};
        ::sigaction(kSignals[index].number, &original[index], &current);
        EXPECT_EQ(current.sa_handler, SIG_IGN) << kSignals[index].name;
    }
}

// The real program: each signal ends it through the quit path, which releases the output
// device, and the process ends well.
TEST(ProgramTermination, EachSignalQuitsThroughTheReleasePathWithExitCodeZero) {
    // A private instance number keeps parallel runs apart; above 1 it is preview-only.
    const int instance = 1000 + int(QCoreApplication::applicationPid() % 100000);
    for (const auto& [number, name] : kSignals) {
        SCOPED_TRACE(name);
        QTemporaryDir home;
        test::ProgramRun program(home, instance);
        // The exit code tells the quit path here; leaks are the in-process tests' business,
        // and a sanitizer's leak report would change the code.
        QProcessEnvironment environment = program.process.processEnvironment();
        environment.insert("ASAN_OPTIONS", environment.value("ASAN_OPTIONS") + " detect_leaks=0");
        program.process.setProcessEnvironment(environment);
        program.start({});
        ASSERT_TRUE(program.waitForLine(QStringLiteral("[APP-LIFECYCLE] PlaylistView initialization complete")))
            << program.output.toStdString();
        ASSERT_EQ(::kill(pid_t(program.process.processId()), number), 0);
        ASSERT_TRUE(program.process.waitForFinished(test::kPatienceMs)) << program.output.toStdString();
        program.output += QString::fromUtf8(program.process.readAllStandardError());
        EXPECT_EQ(program.process.exitStatus(), QProcess::NormalExit) << program.output.toStdString();
        EXPECT_EQ(program.process.exitCode(), 0);
        const qsizetype received = program.output.indexOf(QString::fromStdString(receivedLine(name)));
        const qsizetype released = program.output.indexOf("[APP-LIFECYCLE] willTerminate — releasing AJA device lease");
        EXPECT_GE(received, 0) << program.output.toStdString();
        EXPECT_GT(released, received) << program.output.toStdString();
    }
}

}  // namespace
}  // namespace orvelo
