// The DOM-query library under the name the model library asks for, with request objects
// that survive an abort.
define("jquery", ["zepto"], function ($) {
    // The engine's request object throws on reading `status` once it was aborted (as a
    // request that runs into its time limit is), which would break every failure callback
    // that reports the status, and the global failure event after it. An aborted request
    // reads as status 0 without text.
    function abortableRequest() {
        var request = new XMLHttpRequest();
        var abort = request.abort;
        // The engine's methods cannot be assigned over, only defined over.
        Object.defineProperty(request, "abort", { value: function () {
            abort.call(request);
            Object.defineProperty(request, "status", { value: 0 });
            Object.defineProperty(request, "statusText", { value: "" });
            Object.defineProperty(request, "responseText", { value: "" });
        } });
        return request;
    }

    $.ajaxSettings.xhr = abortableRequest;
    window.Zepto = $;
    if (!window.$)
        window.$ = $;
    if (!window.jQuery)
        window.jQuery = $;
    return $;
});
