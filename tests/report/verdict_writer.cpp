// Gives one verdict (需澄清) on the finding named by the arguments, says "written" and waits to
// be killed: the test that kills it reads the database afterwards.

#include "verdicts.h"

#include <QCoreApplication>
#include <QThread>

#include <cstdio>

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    if (arguments.size() != 7)
        return 2;
    const Verdicts::FindingKey key{arguments[2], arguments[3], arguments[4], arguments[5],
                                   arguments[6]};
    Verdicts::Context context;
    context.reviewer = QStringLiteral("测试");
    if (!Verdicts::write(arguments[1], {{key, Verdicts::Verdict::Clarify, QStringLiteral("问")}},
                         context)
             .isFinished())
        return 1;
    std::fputs("written\n", stdout);
    std::fflush(stdout);
    QThread::sleep(120);
    return 0;
}
