.pragma library
.import "qrc:/config_inc.js" as Config
// Turns the command line that the host bridge hands over into configuration options:
// --key=value options, one --json={...} object (applied last) and a mirava://auth/<token>
// address (a sign-in password). Everything else is dropped.

var helpLines = [
    "",
    "Mirava v" + Config.version,
    "Options (--variable-name=value)",
    "Todas las opciones definidas en el archivo de configuracion pueden ser sobre-escritas",
    "____________________________________________________________________________________",
    "--max_shelf_items=number    Numero de item por pagina para presentar en el home.",
    "--username=username         Nombre de usuario para login",
    "--password=password         Password del usuario para login",
    "--res_id                    Room para cargar al iniciar la app",
    "--json                      Paso de parametros de configuracion en formato json",
    "--help                      Imprime este menu.",
    ""
];

var help = helpLines.join("\n");

function toValue(text) {
    var number = Number(text);
    return isNaN(number) ? text : number;
}

function parse(commandLine, log) {
    log = log || function (line) { console.log(line); };
    var options = {};
    var json = {};
    var tokens = String(commandLine || "").split(" ");
    for (var i = 0; i < tokens.length; ++i) {
        var token = tokens[i];
        if (token.indexOf("mirava://auth/") !== -1)
            token = "--password=" + token.split("/")[3];
        var pieces = token.split("=");
        if (token.indexOf("--help") !== -1) {
            for (var h = 0; h < helpLines.length; ++h)
                log(helpLines[h]);
        } else if (token.indexOf("--json") !== -1) {
            try {
                var parsed = JSON.parse(pieces[1]);
                if (parsed === null || typeof parsed !== "object" || Array.isArray(parsed))
                    throw new Error("not an object");
                json = parsed;
            } catch (e) {
                log("App_Index_view.getArguments: --json ignored, its value is not a JSON object (" + e.message + ")");
            }
        } else if (pieces.length === 2) {
            options[pieces[0].replace("--", "")] = toValue(pieces[1]);
        }
    }
    for (var key in json)
        options[key] = json[key];
    return options;
}
