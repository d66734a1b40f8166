#pragma once

class QUrl;

// The program's start-up routine: prepares the process, publishes the host bridge and
// runs the root document. The root is a parameter only so that tests can start the very
// same routine with a small document of their own.
class Startup
{
public:
    static int run(int &argc, char **argv, const QUrl &rootDocument);
};
