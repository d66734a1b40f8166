// The DOM-query library under the name the model library asks for.
define("jquery", ["zepto"], function ($) {
    window.Zepto = $;
    if (!window.$)
        window.$ = $;
    if (!window.jQuery)
        window.jQuery = $;
    return $;
});
