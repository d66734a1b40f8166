// The server's reason for refusing a request, as short plain text: the `error` of its JSON
// answer, else the start of the answer, else the status; and whether there was an answer.
define([], function () {
    function answerText(answer) {
        answer = answer || {};
        var text = answer.responseText;
        try {
            var parsed = JSON.parse(text);
            if (parsed && typeof parsed.error === "string")
                return parsed.error.slice(0, 200);
        } catch (e) {}
        if (text)
            return String(text).slice(0, 200);
        return answer.status ? String(answer.status) + " " + String(answer.statusText || "") : "";
    }

    // A request that got no answer at all: the time limit ran out, the connection failed
    // or it was aborted. The server said nothing, so nothing it refused.
    answerText.unanswered = function (answer) {
        return !answer || (!answer.status && !answer.responseText);
    };

    return answerText;
});
