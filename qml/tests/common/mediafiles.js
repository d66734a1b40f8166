.pragma library

// Real small pictures and videos of an exact size, for upload tests. The server reads
// what it is sent to its end (a picture is decoded, a video needs its movie header), so a
// signature followed by filler is refused: these files carry their padding inside the
// format, where a reader skips it.

// A 1×1 RGB PNG: signature, IHDR, one IDAT, IEND (the last 12 bytes).
var onePixelPng = "iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAIAAACQd1PeAAAADElEQVR42mM4ceIEAAS0Alko01LsAAAAAElFTkSuQmCC";

// Three 64×48 H.264 frames in an MP4 (ftyp, moov with one video track, mdat), made with
// gst-launch-1.0 videotestsrc num-buffers=3 pattern=ball ! video/x-raw,width=64,height=48,
//   framerate=10/1 ! x264enc ! video/x-h264,profile=constrained-baseline
//   ! mp4mux faststart=true ! filesink
var smallMp4 =
    "AAAAIGZ0eXBtcDQyAAAAAG1wNDJtcDQxaXNvbWlzbzIAAAN6bW9vdgAAAGxtdmhkAAAAAOdLK+/nSyvvAAAH0AAAAlgAAQAA" +
    "AQAAAAAAAAAAAAAAAAEAAAAAAAAAAAAAAAAAAAABAAAAAAAAAAAAAAAAAABAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA" +
    "AAAAAgAAAsl0cmFrAAAAXHRraGQAAAAH50sr7+dLK+8AAAABAAAAAAAAAlgAAAAAAAAAAAAAAAAAAAAAAAEAAAAAAAAAAAAA" +
    "AAAAAAABAAAAAAAAAAAAAAAAAABAAAAAAEAAAAAwAAAAAAAkZWR0cwAAABxlbHN0AAAAAAAAAAEAAAJYAAAAAAABAAAAAAHo" +
    "bWRpYQAAACBtZGhkAAAAAOdLK+/nSyvvAAAD6AAAASxVxAAAAAAALWhkbHIAAAAAAAAAAHZpZGUAAAAAAAAAAAAAAABWaWRl" +
    "b0hhbmRsZXIAAAABk21pbmYAAAAUdm1oZAAAAAEAAAAAAAAAAAAAACRkaW5mAAAAHGRyZWYAAAAAAAAAAQAAAAx1cmwgAAAA" +
    "AQAAAVNzdGJsAAAAz3N0c2QAAAAAAAAAAQAAAL9hdmMxAAAAAAAAAAEAAAAAAAAAAAAAAAAAAAAAAEAAMABIAAAASAAAAAAA" +
    "AAABAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAGP//AAAAMmF2Y0MBQsAV/+EAG2dCwBXZBHsBagwMDUoAAAMA" +
    "AgAAAwApHixckAEABGjLjLIAAAAUYnRydAAAAAAAIAAAAADsqwAAABNjb2xybmNseAAGAAYABgAAAAAQcGFzcAAAAAEAAAAB" +
    "AAAAGHN0dHMAAAAAAAAAAQAAAAMAAABkAAAAFHN0c3MAAAAAAAAAAQAAAAEAAAAcc3RzYwAAAAAAAAABAAAAAQAAAAMAAAAB" +
    "AAAAIHN0c3oAAAAAAAAAAAAAAAMAAAVQAAAB6AAAAagAAAAUc3RjbwAAAAAAAAABAAADogAAAFl1ZHRhAAAAUW1ldGEAAAAA" +
    "AAAAIWhkbHIAAAAAbWhscm1kaXIAAAAAAAAAAAAAAAAAAAAAJGlsc3QAAAAcqXRvbwAAABRkYXRhAAAAAQAAAAB4MjY0AAAA" +
    "PXVkdGEAAAA1bWV0YQAAAAAAAAAhaGRscgAAAABtaGxybWRpcgAAAAAAAAAAAAAAAAAAAAAIaWxzdAAACOhtZGF0AAAAAgkQ" +
    "AAAAG2dCwBXZBHsBagwMDUoAAAMAAgAAAwApHixckAAAAARoy4yyAAACuQYF//+13EXpvebZSLeWLNgg2SPu73gyNjQgLSBj" +
    "b3JlIDE2NCByMzA5NSBiYWVlNDAwIC0gSC4yNjQvTVBFRy00IEFWQyBjb2RlYyAtIENvcHlsZWZ0IDIwMDMtMjAyMiAtIGh0" +
    "dHA6Ly93d3cudmlkZW9sYW4ub3JnL3gyNjQuaHRtbCAtIG9wdGlvbnM6IGNhYmFjPTAgcmVmPTMgZGVibG9jaz0xOjA6MCBh" +
    "bmFseXNlPTB4MToweDExMSBtZT1oZXggc3VibWU9NyBwc3k9MSBwc3lfcmQ9MS4wMDowLjAwIG1peGVkX3JlZj0xIG1lX3Jh" +
    "bmdlPTE2IGNocm9tYV9tZT0xIHRyZWxsaXM9MSA4eDhkY3Q9MCBjcW09MCBkZWFkem9uZT0yMSwxMSBmYXN0X3Bza2lwPTEg" +
    "Y2hyb21hX3FwX29mZnNldD0tMiB0aHJlYWRzPTEgbG9va2FoZWFkX3RocmVhZHM9MSBzbGljZWRfdGhyZWFkcz0wIG5yPTAg" +
    "ZGVjaW1hdGU9MSBpbnRlcmxhY2VkPTAgYmx1cmF5X2NvbXBhdD0wIGNvbnN0cmFpbmVkX2ludHJhPTAgYmZyYW1lcz0wIHdl" +
    "aWdodHA9MCBrZXlpbnQ9MTAwIGtleWludF9taW49MTAgc2NlbmVjdXQ9NDAgaW50cmFfcmVmcmVzaD0wIHJjX2xvb2thaGVh" +
    "ZD00MCByYz1jYnIgbWJ0cmVlPTEgYml0cmF0ZT0yMDQ4IHJhdGV0b2w9MS4wIHFjb21wPTAuNjAgcXBtaW49MCBxcG1heD02" +
    "OSBxcHN0ZXA9NCB2YnZfbWF4cmF0ZT0yMDQ4IHZidl9idWZzaXplPTEyMjggbmFsX2hyZD1ub25lIGZpbGxlcj0wIGlwX3Jh" +
    "dGlvPTEuNDAgYXE9MToxLjAwAIAAAAJiZYiEBr///wTxQABV5/gAIRwKAwxzYmftzgeaF9vWP7iTkMOxHAASAbkAgcTHUM/B" +
    "c2J3rb8NRiALJtqpVyAJA6BPVROsI1IAAIAnrgAAQUZhECheAAQMRmJxoaV6eALLgnI5A8AA4iA3izafz4Gf8j0AF2gANwxF" +
    "04WO5zQilD3B2SCINlFMKcy+D/664anOK4WIKgD4sUWbNdQCoDeMUBgPYIg9iBH5HD/vwIjlKDpFR5JGCWFQ/AMAJbjtgxrH" +
    "g68SFOADfgPFj1orkbhP59g9ADETl/3CaJoYl/+f8KfggEhwBYGAAIAYBARxr/27wO8RC+Pgf7Q/pChujMAYOxwLsBZZe4bm" +
    "d9BAqYoAAgFIAAEHGGwvOAi1QsQSAB5HbNPpraApFHSiBg6izE2VBFkKX4k4AAAiiV6Q/t+EzcMRjBE9YFLtlxoIO//4PTYA" +
    "NimgAAgJeAVsLgajNbwOwJUMeABVgpx9rvAQHAwOV2wEoQbr9VjoB6D/T/4fP8ARxg3v0omuydp5wjDpM/FdR4sR4B8AJpzm" +
    "NMjwd8hGgfABvAHuTh87kV3gm+tADKJ95gm1kE8S/9wYA4AAgFlOAFBCPlb5GajB+WQ+GEjjINBk6E1wEmi//2mxAoAiGL7H" +
    "KQeoIjaD/9ia+5cZgAWZAiTforqXb2f9AAIBhiGmvU5nbKbvOAyTY4AgADw2qvVAA2CAAFP/8B2YEUiHAFgQWbeYBCABhwHF" +
    "kCUoJgC4H4uQETw/BMLqXwY1UgIc4Y2AAAIQ8Pz//w8fwEHUe/yCxkjgIQussQ/MblOVxW+slbWrDgAAAAIJMAAAAd5BmjgN" +
    "fzm8AEzyMWd0I/71HMUwwVwDEmaA3f4AzAet9IiC/6JAGgBkAs0qAAtomO5MtmX99xjb3GTiEIao/3oAEHncqKSiHUio+/+/" +
    "/7y82bx9/d8GHl8RfcfyQADQAM8CxnIFJEtwTFFNP/k9rupeBKQXvicjh2FoFwaOt7Rx3DwQmrTvTP+OQosAc0yNiWZU+gfh" +
    "ndawzolKSCS3h7YoRAwGgUzoLTfYKN/+gVtMtC15CgACAAbDgJe+GJNMkWYGAAZUQMF8wNAx1apwOkeL04P/faEsT+ClEUhZ" +
    "EwYdJtlEisQI1PzuyQcl+94JNGapz/33B4AGFSrWFd5ADR/o8tiKeA+A7yOTZTmbMadGEGZagxw/gFhcGX/J6W0ppX6AARd1" +
    "cf/wm+n/w+LgChjg9K09iGMmMkCRTDpiFCArxAEZ3y3J5q/D0ANl8QmZ8Jtd8Bo/lt+hRWOfvrwFpS8pJh4v9D9y1q7FynE0" +
    "jyFny5gB5BHfBgFVGhpcViO1FnhHAA+Y81W3zZ/6/ACyzS/of8O9AACI1S+HC/OCr4Fpg3N0BAXMtfQGzcLaCyeoQf79WIRW" +
    "xbjBWlA/o/fq8Ukcz5e3v/9/3wf0ns+BvMtOBRN3KEH/6g6N++qn95vgAAAAAgkwAAABnkGaVANfhPUuER2AS8bEetxMDAGw" +
    "J7MAEPTHWZz9oAwfWmNrQMw2geT+DZZth28bn/FW1ab4P8viL7j+PAgBlgukAfxeoyi/b+k/rwBdE/oSjoffwIQ7LP3bjmvt" +
    "4LRlNdrf///3KLAGTTV3rTYfgAAgC5GcJXSQzSm+kOio0UaAF+eQI5WH9ygZQcpAMob2PXx4gboLFAtAGygp0EtQs8TAGG3q" +
    "3eJEi8ikUQpk13h/tvvG9LplEjuLEUs7SNRa/+yy/J+1Tr5SKlOYkd0WVZ2qQaDGfrgqgBg24a6PndACBoOYtcAxhlNd0Ze6" +
    "f28iBQbMdi0oZ27qIPgDrUabRlMSw72IwgO8AmvX165efdw7YSLp0qOQ73ASDeRffo5TG/7eE+nDwiWbz8MCrtKge0EXkAtH" +
    "COo8AhjEWSCoUlFZZ4RwjsH94ARF8pucwDVabWNgs1oQAAzgYJgxMAz0ivcAHAb7OgAMwECIMPz8VSUkklwaNFyq6a1i/7wS" +
    "GM3XoTHKOt4YePZ/Q2QO5Jj6kZtlZ0PxBJWEQq72+v9DgA==";

var base64Digits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

function decodeBase64(text) {
    var padding = text.charAt(text.length - 1) === "=" ? (text.charAt(text.length - 2) === "=" ? 2 : 1) : 0;
    var out = new Uint8Array(text.length / 4 * 3 - padding);
    var at = 0;
    for (var i = 0; i < text.length; i += 4) {
        var group = 0;
        for (var j = 0; j < 4; ++j) {
            var digit = base64Digits.indexOf(text.charAt(i + j));
            group = group * 64 + (digit < 0 ? 0 : digit);
        }
        for (var k = 2; k >= 0; --k) {
            if (at + 2 - k < out.length)
                out[at + 2 - k] = (group >> (8 * k)) & 0xff;
        }
        at += 3;
    }
    return out;
}

var crcTable = null;

// CRC-32 (ISO 3309), as PNG chunks carry it over their type and data.
function crc32(bytes, start, end) {
    if (!crcTable) {
        crcTable = [];
        for (var n = 0; n < 256; ++n) {
            var c = n;
            for (var k = 0; k < 8; ++k)
                c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
            crcTable.push(c >>> 0);
        }
    }
    var crc = 0xffffffff;
    for (var i = start; i < end; ++i)
        crc = crcTable[(crc ^ bytes[i]) & 0xff] ^ (crc >>> 8);
    return (crc ^ 0xffffffff) >>> 0;
}

function putUint32(bytes, at, value) {
    bytes[at] = (value >>> 24) & 0xff;
    bytes[at + 1] = (value >>> 16) & 0xff;
    bytes[at + 2] = (value >>> 8) & 0xff;
    bytes[at + 3] = value & 0xff;
}

function putText(bytes, at, text) {
    for (var i = 0; i < text.length; ++i)
        bytes[at + i] = text.charCodeAt(i);
}

var pngPaddingOverhead = 12 + 4; // chunk length, type and CRC; the "pad" keyword and its NUL

// The smallest size png() makes.
function pngMinimum() {
    return decodeBase64(onePixelPng).length + pngPaddingOverhead;
}

// A valid PNG of exactly `size` bytes: the 1×1 picture with a tEXt chunk of padding
// before IEND.
function png(size) {
    var base = decodeBase64(onePixelPng);
    if (size < base.length + pngPaddingOverhead)
        throw new Error("a PNG needs at least " + (base.length + pngPaddingOverhead) + " bytes");
    var out = new Uint8Array(size);
    var iend = base.length - 12;
    out.set(base.subarray(0, iend), 0);
    var dataLength = size - base.length - 12;
    putUint32(out, iend, dataLength);
    putText(out, iend + 4, "tEXtpad");
    for (var i = iend + 4 + 8; i < iend + 8 + dataLength; ++i)
        out[i] = 0x78; // "x", text a reader shows at most
    putUint32(out, iend + 8 + dataLength, crc32(out, iend + 4, iend + 8 + dataLength));
    out.set(base.subarray(iend), iend + 12 + dataLength);
    return out.buffer;
}

// The smallest size mp4() makes.
function mp4Minimum() {
    return decodeBase64(smallMp4).length + 8;
}

// A valid MP4 of exactly `size` bytes: the small movie followed by a 'free' box, which
// players skip.
function mp4(size) {
    var base = decodeBase64(smallMp4);
    if (size < base.length + 8)
        throw new Error("an MP4 needs at least " + (base.length + 8) + " bytes");
    var out = new Uint8Array(size);
    out.set(base, 0);
    putUint32(out, base.length, size - base.length);
    putText(out, base.length + 4, "free");
    return out.buffer;
}
