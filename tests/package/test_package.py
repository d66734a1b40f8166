"""The Debian package as a user gets it: `cpack -G DEB` over this build, the package's
declared dependencies, its desktop entry and icon, Debian's own checks (lintian, the
AppStream validator), and the program unpacked into a staging root, started with nothing
pointing at the build tree, signing in to the reference server."""
import gzip
import io
import os
import re
import subprocess
import sys
import tarfile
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

    def test_debian_checks_find_no_fault(self):
        # Errors and warnings both: each names something a Debian archive would refuse or
        # a packager would have to mend; the notes below them (info) are left alone.
        found = subprocess.run(["lintian", "--no-tag-display-limit", self.deb],
                               capture_output=True, text=True)
        tags = [line for line in found.stdout.splitlines() if re.match(r"^[EW]: ", line)]
        self.assertEqual(tags, [], found.stdout + found.stderr)
        self.assertEqual(found.returncode, 0, found.stdout + found.stderr)

    def test_documents_name_the_packaged_version(self):
        version = run("dpkg-deb", "-f", self.deb, "Version").strip()
        doc = os.path.join(self.stage, "usr/share/doc/mirava")
        with gzip.open(os.path.join(doc, "changelog.gz"), "rt") as f:
            self.assertTrue(f.readline().startswith("mirava (%s) " % version), "the changelog's last entry")
        with open(os.path.join(doc, "copyright")) as f:
            self.assertTrue(f.readline().startswith("Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/"))
        with gzip.open(os.path.join(self.stage, "usr/share/man/man1/Mirava.1.gz"), "rt") as f:
            self.assertIn(".SH OPTIONS", f.read())
        metainfo = os.path.join(self.stage, "usr/share/metainfo/app.mirava.Mirava.metainfo.xml")
        with open(metainfo) as f:
            text = f.read()
        self.assertRegex(text, r'<release version="%s"' % re.escape(version), "the newest release of the metadata")
        self.assertIn('<launchable type="desktop-id">mirava.desktop</launchable>', text)
        checked = subprocess.run(["appstreamcli", "validate", "--no-net", "--explain", metainfo],
                                 capture_output=True, text=True)
        self.assertEqual(checked.returncode, 0, checked.stdout + checked.stderr)

    def test_private_library_stays_out_of_the_public_folders(self):
        public = [os.path.join(folder, name) for folder in ("usr/lib", "usr/lib/x86_64-linux-gnu", "lib")
                  if os.path.isdir(os.path.join(self.stage, folder))
                  for name in os.listdir(os.path.join(self.stage, folder)) if ".so" in name]
        self.assertEqual(public, [])
        # Nothing to run at installation: no library of the package is in the linker's cache.
        control = subprocess.run(["dpkg-deb", "--ctrl-tarfile", self.deb], capture_output=True, check=True).stdout
        with tarfile.open(fileobj=io.BytesIO(control)) as archive:
            scripts = {os.path.basename(name) for name in archive.getnames()} & {"preinst", "postinst", "prerm", "postrm", "triggers"}
        self.assertEqual(scripts, set())
        for user in ("usr/lib/mirava/qml/RTCPeerConnection/libmediabridge.so",
                     "usr/lib/mirava/plugins/mediaservice/libmirava_gstwebrtc.so"):
            dynamic = run("readelf", "-d", os.path.join(self.stage, user))
            self.assertRegex(dynamic, r"R(UN)?PATH.*\[\$ORIGIN/", user)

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
