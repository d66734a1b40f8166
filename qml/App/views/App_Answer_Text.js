// The server's reason for refusing a request, as short plain text: the `error` of its JSON
// answer, else the start of the answer, else the status.
define([], function () {
    return function answerText(answer) {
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
    };
});
