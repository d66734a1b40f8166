// Message source for the chat benchmark: on namespace "/7", "blast" n sends n public
// "getMessageSR" records (as the reference server delivers them) with ids from `from`;
// with `length`, each body is that many characters long.
"use strict";
const path = require("path");
const { Server } = require(path.join(__dirname, "..", "..", "server", "node_modules", "socket.io"));
const http = require("http").createServer();
const io = new Server(http, { transports: ["websocket"], serveClient: false });
const words = "the quick brown fox jumps over the lazy dog and keeps running past the river bank".split(" ");
io.of("/7").on("connection", (socket) => {
    socket.on("blast", (request) => {
        const { n, from, length } = request || {};
        for (let i = 0; i < n; ++i) {
            const id = from + i;
            let body = `message ${id}: ` + words.slice(0, 4 + (id % 12)).join(" ");
            if (length > 0)
                body = body.padEnd(length, " " + words.join(" ")).slice(0, length);
            socket.emit("getMessageSR", { data: { id, message_type: "text", body, is_internal: false, res_id: 41,
                author_id: 41, subject: "Viewer", date: "2026-01-02 15:04:00", status: 1 } });
        }
    });
});
http.listen(0, "127.0.0.1", () => process.stdout.write("listening " + http.address().port + "\n"));
process.stdin.on("end", () => process.exit(0));
process.stdin.resume();
