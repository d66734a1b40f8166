// Echo server for the socket.io benchmark: namespace "/b", event "echo" comes back as it
// went; "blast" n sends n echo events at once.
"use strict";
const path = require("path");
const modules = path.join(__dirname, "..", "..", "libs", "socketio", "tests", "node_modules");
const { Server } = require(path.join(modules, "socket.io"));
const http = require("http").createServer();
const io = new Server(http, { transports: ["websocket"], serveClient: false });
io.of("/b").on("connection", (socket) => {
    socket.on("echo", (...args) => socket.emit("echo", ...args));
    socket.on("blast", (n) => {
        for (let i = 0; i < n; ++i) socket.emit("echo", { a: i, b: "text" });
    });
});
http.listen(0, "127.0.0.1", () => process.stdout.write("listening " + http.address().port + "\n"));
process.stdin.on("end", () => process.exit(0));
process.stdin.resume();
