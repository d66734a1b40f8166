// Usage events: every event goes to the analytics item and, once a user is signed in,
// to Amplitude. What Amplitude needs (its key and address, the device and the user)
// is handed in by the application model through setEventContext; nothing here reads
// the model.

var eventContext = { api_key: "", url: "", platform: "", device_id: "", user: null };
var amplitudeFailing = false;

// context: api_key, url, platform, device_id, and user ({id, country, city}, or null
// while nobody is signed in).
function setEventContext(context) {
    eventContext = context || { user: null };
}

function amplitudeAnswered(status) {
    var failing = status < 200 || status > 299;
    if (failing === amplitudeFailing)
        return;
    amplitudeFailing = failing;
    // A dead collector is said once, not once per event.
    console.log(failing ? "logEventAmplitude: Amplitude does not accept events (status " + status + ")"
                        : "logEventAmplitude: Amplitude accepts events again");
}

// Returns whether an event was posted.
function logEventAmplitude(eventName) {
    var user = eventContext.user;
    if (!user || !eventContext.url)
        return false;
    var body = JSON.stringify({
        api_key: eventContext.api_key,
        events: [{
            platform: eventContext.platform,
            device_id: eventContext.device_id,
            user_id: user.id,
            country: user.country,
            city: user.city,
            event_type: eventName
        }]
    });
    var request = new XMLHttpRequest();
    request.onreadystatechange = function () {
        if (request.readyState === XMLHttpRequest.DONE)
            amplitudeAnswered(request.status);
    };
    request.open("POST", eventContext.url);
    request.setRequestHeader("Content-Type", "application/json");
    request.setRequestHeader("Accept", "*/*");
    request.send(body);
    return true;
}

function logEvent(eventName) {
    logEventAmplitude(eventName);
    if (window.analytics)
        window.analytics.logEvent(eventName);
}
