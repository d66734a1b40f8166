#pragma once

// The floor of this design: two webrtcbin elements in one pipeline, signalled directly in
// C, sending a 320x240 test pattern (VP8) and a tone (Opus) and decoding the pictures.
class BarePipeline
{
public:
    BarePipeline(int frameRate, int latencyMs);
    ~BarePipeline();

    // Milliseconds from create-offer to the first decoded picture, or -1.
    double runUntilFirstFrame(int timeoutMs);
    int framesDecoded() const;

    struct Private;

private:
    Private *d;
};
