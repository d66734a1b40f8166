// The program's start-up routine around a root document named by MIRAVA_TEST_ROOT.
#include "startup.h"

#include <QUrl>

int main(int argc, char *argv[])
{
    return Startup::run(argc, argv, QUrl::fromLocalFile(qEnvironmentVariable("MIRAVA_TEST_ROOT")));
}
