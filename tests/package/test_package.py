"""The Debian package as a user gets it: `cpack -G DEB` over this build, the package's
declared dependencies, its desktop entry and icon, and the program unpacked into a staging
root, started with nothing pointing at the build tree, signing in to the reference server."""
import os
import subprocess
import sys
import time
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "e2e"))
from mirava_e2e import SERVER  # noqa: E402

BUILD = os.environ["MIRAVA_BUILD_DIR"]
TMP = os.environ.get("MIRAVA_TEST_TMP", "/tmp")


def run(*command, **kwargs):
    return subprocess.run(command, capture_output=True, text=True, check=True, **kwargs).stdout


class Package(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        out = os.path.join(TMP, "deb")
        run("cpack", "--config", os.path.join(BUILD, "CPackConfig.cmake"), "-G", "DEB", "-B", out)
        debs = [f for f in os.listdir(out) if f.endswith(".deb")]
        assert len(debs) == 1, debs
        cls.deb = os.path.join(out, debs[0])
        cls.stage = os.path.join(TMP, "stage")
        run("dpkg", "-x", cls.deb, cls.stage)

    def test_dependencies(self):
        depends = run("dpkg-deb", "-f", self.deb, "Depends")
        names = {item.strip().split(" ")[0] for alternative in depends.split(",") for item in alternative.split("|")}
        for needed in ("libqt5quick5", "libqt5keychain1", "libgstreamer1.0-0", "qml-module-qtquick-controls2",
                       "qml-module-qtmultimedia", "gstreamer1.0-nice", "fonts-font-awesome"):
            self.assertIn(needed, names, depends)

    def test_desktop_entry_and_icon(self):
        entry = os.path.join(self.stage, "usr/share/applications/mirava.desktop")
        run("desktop-file-validate", entry)
        with open(entry) as f:
            text = f.read()
        self.assertIn("MimeType=x-scheme-handler/mirava;\n", text)
        self.assertIn("Exec=/usr/bin/Mirava %u\n", text)
        self.assertIn("Icon=mirava\n", text)
        self.assertTrue(os.path.isfile(os.path.join(self.stage, "usr/share/icons/hicolor/scalable/apps/mirava.svg")))

    def test_libraries_resolve_inside_the_package(self):
        env = {k: v for k, v in os.environ.items() if k != "LD_LIBRARY_PATH"}
        for folder, _, files in os.walk(self.stage):
            for name in files:
                if not name.endswith(".so") and name != "Mirava":
                    continue
                path = os.path.join(folder, name)
                linked = run("ldd", path, env=env)
                self.assertNotIn("not found", linked, path)
                self.assertNotIn(BUILD, linked, path)

    def test_staged_program_signs_in(self):
        config = os.path.join(os.environ["XDG_CONFIG_HOME"], "Mirava")
        os.makedirs(config, exist_ok=True)
        with open(os.path.join(config, "Mirava.conf"), "w") as f:
            f.write("[General]\nis_firsttime=false\n")
        env = {k: v for k, v in os.environ.items() if k not in ("QML2_IMPORT_PATH", "QT_PLUGIN_PATH", "LD_LIBRARY_PATH")}
        log_path = os.path.join(TMP, "staged.log")
        program = os.path.join(self.stage, "usr/bin/Mirava")
        with open(log_path, "w") as log:
            process = subprocess.Popen([program, "--url=" + SERVER, "--media_host=" + SERVER,
                                        "--amplitude_url=" + SERVER + "/2/httpapi",
                                        "--ga_collect_url=" + SERVER + "/mp/collect",
                                        "--username=viewer", "--password=viewer"],
                                       stdout=log, stderr=subprocess.STDOUT, env=env)
        try:
            text = wait_for(log_path, process, "Auth_Index_View.onSignedIn: end")
            self.assertNotIn("module \"", text, "every QML module was found")
            with open("/proc/%d/maps" % process.pid) as f:
                mapped = {line.split()[-1] for line in f if line.rstrip().endswith(".so")}
            ours = [m for m in mapped if "/mirava/qml/" in m]
            self.assertTrue(ours, mapped)
            self.assertTrue(all(m.startswith(self.stage) for m in ours), ours)
            self.assertFalse([m for m in mapped if m.startswith(BUILD)], "nothing from the build tree")
        finally:
            process.terminate()
            process.wait(30)


def wait_for(log_path, process, needle, timeout=30):
    """The log once it holds the line; the program's own words when it never does."""
    deadline = time.time() + timeout
    text = ""
    while time.time() < deadline:
        with open(log_path, errors="replace") as f:
            text = f.read()
        if needle in text or process.poll() is not None:
            break
        time.sleep(0.1)
    if needle not in text:
        raise AssertionError("%r not in the staged program's log:\n%s" % (needle, text[-4000:]))
    return text


if __name__ == "__main__":
    unittest.main(verbosity=2)
