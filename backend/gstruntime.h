#pragma once

#include <QByteArray>
#include <QString>

// Process-wide GStreamer start and the few knobs the backend reads from the environment.
namespace GstRuntime {
// Initialises GStreamer once; false when it cannot start (the backend then does nothing).
bool ensure();
// "test" makes every capture use the test sources (tone and moving pattern).
bool forceTestSources();
// Element that plays received sound; falls back to a silent sink when it cannot open.
QByteArray audioSinkFactory();
// Counts a pipeline until GStreamer finalises it: a check that closing frees everything.
void trackPipeline(struct _GstElement *pipeline);
int livePipelines();
// Jitter-buffer latency of received media in milliseconds.
int rtpLatencyMs();
// How long streams nobody uses any more are kept before they are freed (default 30 s):
// script records may still hold them for a moment.
int streamGraceMs();
void setStreamGraceMs(int ms);
}
