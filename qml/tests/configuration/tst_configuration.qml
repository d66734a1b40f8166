import QtQuick 2.15
import QtTest 1.15
import "qrc:/App/command_line.js" as CommandLine
import "qrc:/config_inc.js" as Config

TestCase {
    name: "Configuration"

    function parse(line) {
        var logged = [];
        var options = CommandLine.parse(line, function (text) { logged.push(text); });
        return { options: options, logged: logged };
    }

    function test_options_data() {
        return [
            { tag: "program path only", line: "/opt/Mirava/bin/Mirava", expected: {} },
            { tag: "json wins after option", line: "Mirava --max_shelf_items=20 --json={\"max_shelf_items\":30}",
              expected: { max_shelf_items: 30 } },
            { tag: "json wins before option", line: "Mirava --json={\"max_shelf_items\":30} --max_shelf_items=20",
              expected: { max_shelf_items: 30 } },
            { tag: "last json counts", line: "Mirava --json={\"a\":1} --json={\"b\":2}", expected: { b: 2 } },
            { tag: "empty value is zero", line: "Mirava --username=", expected: { username: 0 } },
            { tag: "value with = ignored", line: "Mirava --password=a=b", expected: {} },
            { tag: "auth address", line: "Mirava mirava://auth/abc", expected: { password: "abc" } },
            { tag: "auth address drops more path", line: "Mirava mirava://auth/abc/def", expected: { password: "abc" } },
            { tag: "padded token dropped", line: "Mirava mirava://auth/YWJj==", expected: {} },
            { tag: "null res_id", line: "Mirava --json={\"res_id\":null}", expected: { res_id: null } },
            { tag: "numbers", line: "M --a=12 --b=1e3 --c=0x10 --d=0b11 --e=0o17 --f=-1.5 --g=Infinity",
              expected: { a: 12, b: 1000, c: 16, d: 3, e: 15, f: -1.5, g: Infinity } },
            { tag: "words stay text", line: "M --a=true --b=abc --c=12px", expected: { a: "true", b: "abc", c: "12px" } },
            { tag: "option without dashes", line: "M max_shelf_items=8", expected: { max_shelf_items: 8 } },
            { tag: "text res_id stays text", line: "M --res_id=lobby", expected: { res_id: "lobby" } },
            { tag: "bad json keeps other options", line: "M --json={broken --username=viewer",
              expected: { username: "viewer" } },
            { tag: "json array ignored", line: "M --json=[1,2]", expected: {} }
        ];
    }

    function test_options(data) {
        compare(parse(data.line).options, data.expected);
    }

    function test_bad_json_is_reported() {
        var result = parse("M --json={broken");
        compare(result.logged.length, 1);
        verify(result.logged[0].indexOf("--json") !== -1, result.logged[0]);
    }

    function test_help_is_logged_and_start_goes_on() {
        var result = parse("M --help --username=viewer");
        compare(result.options, { username: "viewer" });
        compare(result.logged.length, 12);
        compare(result.logged[0], "");
        compare(result.logged[1], "Mirava v2.1.5");
        compare(result.logged[4], new Array(85).join("_"));
        compare(result.logged[9], "--json                      Paso de parametros de configuracion en formato json");
        compare(result.logged[11], "");
        compare(CommandLine.help, result.logged.join("\n"));
    }

    function test_defaults() {
        var defaults = Config.config["App/views/App_Index_view"];
        compare(defaults.res_id, 7);
        compare(defaults.max_shelf_items, 12);
        compare(defaults.version, 215);
        compare(defaults.mobile, false);
        verify(/^G-[A-Z0-9]{10}$/.test(defaults.ga_measurement_id), defaults.ga_measurement_id);
        verify(/^[A-Za-z0-9_-]{22}$/.test(defaults.ga_api_secret), "api secret form");
        verify(/^[0-9a-f]{32}$/.test(defaults.amplitude_api_key), "amplitude key form");
        verify(!/\/$/.test(defaults.url), "url without trailing slash");
        compare(defaults.request_timeout, 20000);
    }

    function test_defaults_merge_under_options() {
        var defaults = Config.config["App/views/App_Index_view"];
        var merged = {};
        var key;
        for (key in defaults) merged[key] = defaults[key];
        var options = parse("M --max_shelf_items=20 --json={\"max_shelf_items\":30,\"res_id\":null}").options;
        for (key in options) merged[key] = options[key];
        compare(merged.max_shelf_items, 30);
        compare(merged.res_id, null);
        compare(merged.version, 215);
    }
}
