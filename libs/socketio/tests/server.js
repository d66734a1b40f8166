// A socket.io server for the client's tests. Every namespace accepts; each join, leave
// and event is written to stdout as one JSON line; commands arrive on stdin as JSON lines:
//   {"cmd":"emit","nsp":"/7","event":"x","args":[...]}   ({"$binary":"<base64>"} is a Buffer)
//   {"cmd":"kick","nsp":"/7"}                            (the server leaves that namespace)
//   {"cmd":"kickAll"}                                    (disconnect(true) on every socket)
// Event lines carry the arguments also as JSON text (argsText), members in their order.
// An event named "echo" is sent back with the same arguments.
// Usage: node server.js [--port N] [--tls cert.pem key.pem]
"use strict";
const path = require("path");
const readline = require("readline");
const { Server } = require(path.join(__dirname, "node_modules", "socket.io"));

const argv = process.argv.slice(2);
let port = 0;
let tls = null;
for (let i = 0; i < argv.length; ++i) {
    if (argv[i] === "--port") port = Number(argv[++i]);
    else if (argv[i] === "--tls") tls = { cert: argv[++i], key: argv[++i] };
}

const fs = require("fs");
const http = tls ? require("https") : require("http");
const httpServer = tls
    ? http.createServer({ cert: fs.readFileSync(tls.cert), key: fs.readFileSync(tls.key) })
    : http.createServer();
const io = new Server(httpServer, { transports: ["websocket"], serveClient: false });

function log(entry) {
    process.stdout.write(JSON.stringify(entry) + "\n");
}

function revive(value) {
    if (Array.isArray(value)) return value.map(revive);
    if (value && typeof value === "object") {
        if (typeof value.$binary === "string") return Buffer.from(value.$binary, "base64");
        const out = {};
        for (const key of Object.keys(value)) out[key] = revive(value[key]);
        return out;
    }
    return value;
}

function describe(value) {
    if (Buffer.isBuffer(value)) return { $binary: value.toString("base64") };
    if (Array.isArray(value)) return value.map(describe);
    if (value && typeof value === "object") {
        const out = {};
        for (const key of Object.keys(value)) out[key] = describe(value[key]);
        return out;
    }
    return value;
}

function attach(nsp) {
    nsp.on("connection", (socket) => {
        const name = socket.nsp.name;
        log({ type: "join", nsp: name, conn: socket.conn.id });
        socket.onAny((event, ...args) => {
            log({ type: "event", nsp: name, event: event, args: describe(args), argsText: JSON.stringify(describe(args)) });
            if (event === "echo") socket.emit("echo", ...args);
        });
        socket.on("disconnect", (reason) => log({ type: "leave", nsp: name, reason: reason }));
    });
}
attach(io.of("/"));
const dynamic = io.of(/^\/.+$/);
// "/denied" is refused the way an authorising middleware refuses.
dynamic.use((socket, next) => (socket.nsp.name === "/denied" ? next(new Error("not authorized")) : next()));
attach(dynamic);

function socketsOf(name) {
    const nsp = io._nsps.get(name);
    return nsp ? Array.from(nsp.sockets.values()) : [];
}

const commands = readline.createInterface({ input: process.stdin });
// The test that started this server is gone when its end of stdin closes.
commands.on("close", () => process.exit(0));
commands.on("line", (line) => {
    let command;
    try {
        command = JSON.parse(line);
    } catch (e) {
        log({ type: "error", message: "bad command" });
        return;
    }
    if (command.cmd === "emit") {
        for (const socket of socketsOf(command.nsp)) socket.emit(command.event, ...revive(command.args || []));
    } else if (command.cmd === "kick") {
        for (const socket of socketsOf(command.nsp)) socket.disconnect();
    } else if (command.cmd === "kickAll") {
        for (const nsp of io._nsps.values()) for (const socket of nsp.sockets.values()) socket.disconnect(true);
    }
    log({ type: "done", cmd: command.cmd });
});

httpServer.listen(port, "127.0.0.1", () => {
    log({ type: "listening", port: httpServer.address().port });
});
