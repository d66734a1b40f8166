// The official JS client's side of the benchmark: node jsclient.js <url> <events> <window> <samples>
// Prints one JSON line: {"rate":..,"p50":..,"p99":..} (round trips/s, microseconds).
"use strict";
const path = require("path");
const modules = path.join(__dirname, "..", "..", "libs", "socketio", "tests", "node_modules");
const { io } = require(path.join(modules, "socket.io-client"));
const [url, events, windowSize, samples] = [process.argv[2], +process.argv[3], +process.argv[4], +process.argv[5]];
const payload = { a: 1, b: "text" };
const socket = io(url + "/b", { transports: ["websocket"] });

function throughput(n) {
    return new Promise((resolve) => {
        let sent = 0, received = 0;
        const start = process.hrtime.bigint();
        const onEcho = () => {
            if (++received === n) {
                socket.off("echo", onEcho);
                resolve(Number(process.hrtime.bigint() - start) / 1e9);
            } else if (sent < n) {
                ++sent;
                socket.emit("echo", payload);
            }
        };
        socket.on("echo", onEcho);
        for (; sent < Math.min(windowSize, n); ++sent) socket.emit("echo", payload);
    });
}

function latency(n) {
    return new Promise((resolve) => {
        const times = [];
        let t0;
        const onEcho = () => {
            times.push(Number(process.hrtime.bigint() - t0) / 1000);
            if (times.length === n) {
                socket.off("echo", onEcho);
                resolve(times);
            } else {
                t0 = process.hrtime.bigint();
                socket.emit("echo", payload);
            }
        };
        socket.on("echo", onEcho);
        t0 = process.hrtime.bigint();
        socket.emit("echo", payload);
    });
}

socket.on("connect", async () => {
    await throughput(Math.min(5000, events)); // warm-up
    const seconds = await throughput(events);
    const times = (await latency(samples)).sort((x, y) => x - y);
    const pick = (q) => times[Math.min(times.length - 1, Math.floor(q * times.length))];
    process.stdout.write(JSON.stringify({ rate: events / seconds, p50: pick(0.5), p99: pick(0.99) }) + "\n");
    socket.close();
    process.exit(0);
});
