#pragma once

// The processes of the fan-out benchmark. Each talks to the driver in lines on its
// standard input and output:
//   driver -> broadcaster: "J <i>" (viewer i joins), "S <i> <json>" (viewer i's answer or
//                          candidate), "M <seconds>" (measure), "Q"
//   broadcaster -> driver: "S <i> <json>" (offer or candidate for viewer i), "R <json>"
//   driver -> viewer:      "S <json>", "Q"
//   viewer -> driver:      "S <json>", "F" (first picture shown), "R <json>" (at "Q")
// The JSON is the browser's form of descriptions and candidates.
int runOurBroadcaster();
int runBareBroadcaster();
int runViewer();

#include <QByteArray>

#include <functional>

class QObject;

// Lines from the driver, handed over one by one on the event loop; the end of the input
// ends the event loop.
void readLines(QObject *owner, std::function<void(const QByteArray &)> handle);
// Answers "R {cpu, rssMb}" after `seconds` of the event loop running.
void measure(int seconds);

// Writes one line to the driver.
void sendLine(const QByteArray &line);
// The broadcaster's CPU seconds so far (every thread) and resident memory in MB.
double processCpuSeconds();
double residentMb();
