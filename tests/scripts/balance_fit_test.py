"""Tests of scripts/balance-fit: the objective on a hand-made summary, the search space against the
game's own ranges, its command line, a study in a PostgreSQL server of the test's own shared by two
workers, and the sweep-sharding recipe of docs/balancing.md run through GNU parallel over ssh to
127.0.0.1 and 127.0.0.2.

  VEXA_SIM=build/release/apps/vexa-sim /usr/bin/python3 -m unittest tests/scripts/balance_fit_test.py
"""
import csv
import importlib.machinery
import importlib.util
import json
import os
import shutil
import socket
import subprocess
import sys
import tempfile
import time
import unittest
from pathlib import Path

ROOT = Path(__file__).resolve().parents[2]
SCRIPT = ROOT / "scripts" / "balance-fit"
SIM = Path(os.environ.get("VEXA_SIM", ROOT / "build" / "release" / "apps" / "vexa-sim")).resolve()


def load_fit():
    loader = importlib.machinery.SourceFileLoader("balance_fit", str(SCRIPT))
    found = importlib.util.spec_from_loader("balance_fit", loader)
    module = importlib.util.module_from_spec(found)
    loader.exec_module(module)
    return module


fit = load_fit()


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def run_fit(*args, **kw):
    return subprocess.run([sys.executable, str(SCRIPT), "--vexa-sim", str(SIM), *args],
                          capture_output=True, text=True, **kw)


def level(n, rate, bonus=False):
    return {"level": n, "winRate": rate, "bonus": bonus}


def attempt(seed, n, won, bought=0):
    return {"seed": seed, "level": n, "won": won, "shop": {"upgradesBought": bought}}


class Objective(unittest.TestCase):
    targets = {**fit.DEFAULT_TARGETS,
               "winRate": [{"levels": [1, 2], "range": [0.7, 0.9]}, {"levels": [3, None], "range": [0.5, 0.8]}]}

    def test_each_term_measures_its_own_target(self):
        summary = {"tunings": [{"levels": [level(1, 0.9), level(2, 1.0), level(3, 1.0, bonus=True),
                                           level(4, 0.4), level(5, 0.5), level(6, 0.6)]}]}
        runs = [attempt(1, 1, True, bought=1), attempt(1, 2, True), attempt(1, 4, False),
                attempt(1, 4, False), attempt(1, 4, False), attempt(1, 5, True), attempt(1, 6, True)]
        t = fit.objective_terms(summary, runs, self.targets)
        # Level 2 is 0.1 above its band, level 4 0.1 below its own; the bonus level is no target.
        self.assertAlmostEqual(t["band"], 0.2 / 5)
        self.assertEqual(t["outside"], [2, 4])
        # Neighbours among the normal levels: 0.9 -> 1.0 -> 0.4 -> 0.5 -> 0.6; only 1.0 -> 0.4 jumps.
        self.assertAlmostEqual(t["cliff"], 0.6 - 0.15)
        self.assertEqual(t["cliffs"], 1)
        # One of five levels played was lost three times in a row.
        self.assertAlmostEqual(t["streak"], 1 / 5)
        # Bought at level 1, then nothing: levels 2, 4, 5 are within three of it, level 6 is not.
        self.assertAlmostEqual(t["purchase"], 1 / 5)
        self.assertAlmostEqual(fit.total(t, self.targets), t["band"] + t["cliff"] + t["streak"] + 0.5 * t["purchase"])

    def test_a_tuning_inside_every_target_scores_zero(self):
        summary = {"tunings": [{"levels": [level(1, 0.8), level(2, 0.75), level(3, 0.7)]}]}
        runs = [attempt(1, n, True, bought=1) for n in (1, 2, 3)]
        self.assertEqual(fit.total(fit.objective_terms(summary, runs, self.targets), self.targets), 0)


class SearchSpace(unittest.TestCase):
    def test_every_key_is_searched_inside_the_range_the_game_accepts(self):
        keys = fit.game_keys(SIM)
        self.assertEqual(len(keys), 18)
        space = fit.search_space(keys, list(keys), last_level=40)
        for name, (kind, lo, hi) in space.items():
            with self.subTest(key=name):
                self.assertEqual(kind, keys[name]["kind"])
                self.assertGreaterEqual(lo, keys[name]["lowest"])
                self.assertLessEqual(hi, keys[name]["highest"])
                self.assertLessEqual(lo, hi)
                if kind == "int":
                    self.assertIsInstance(lo, int)
                    self.assertIsInstance(hi, int)
        # A level threshold is searched up to one past the sweep, where it means "not in it".
        self.assertEqual(space["rc_ftl"][1:], (1, 41))
        # A game that narrows a range narrows the search with it.
        narrow = {k: dict(v) for k, v in keys.items()}
        narrow["rc_ts"].update(lowest=1.0, highest=1.1)
        narrow["rc_msc"].update(lowest=8, highest=9)
        clipped = fit.search_space(narrow, ["rc_ts", "rc_msc"], last_level=40)
        self.assertEqual(clipped, {"rc_ts": ("float", 1.0, 1.1), "rc_msc": ("int", 8, 9)})


class CommandLine(unittest.TestCase):
    def test_bad_arguments_exit_2_with_a_message(self):
        with tempfile.TemporaryDirectory() as d:
            for args in (["--levels", "5-1"], ["--keys", "rc_nope"], ["--storage", "ftp://x"],
                         ["--trials", "0"], ["--seeds", "x"]):
                with self.subTest(args=args):
                    done = run_fit("--out", d, *args)
                    self.assertEqual(done.returncode, 2, done.stderr)
                    self.assertIn("balance-fit:", done.stderr)
            self.assertEqual(run_fit().returncode, 2)  # no --out
            self.assertEqual(run_fit("--help").returncode, 0)


class Postgres:
    """A server of the test's own: initdb in a scratch folder, a free port on 127.0.0.1."""

    def __init__(self, folder):
        bins = sorted(Path("/usr/lib/postgresql").glob("*/bin"))
        if not bins:
            raise unittest.SkipTest("Debian's postgresql is not installed (scripts/setup installs it)")
        self.bin = bins[-1]
        self.folder = Path(folder)
        self.port = free_port()
        # The server will not run as root: it runs as the postgres account then.
        self.as_user = ["runuser", "-u", "postgres", "--"] if os.geteuid() == 0 else []
        os.chmod(self.folder, 0o777)
        self.data = self.folder / "data"
        self._run("initdb", "-D", str(self.data), "-A", "trust", "-U", "vexa", "--no-sync")
        self._run("pg_ctl", "-D", str(self.data), "-l", str(self.folder / "log"), "-w", "start", "-o",
                  f"-h 127.0.0.1 -p {self.port} -k {self.folder} -F")
        self._run("createdb", "-h", "127.0.0.1", "-p", str(self.port), "-U", "vexa", "fit")
        self.url = f"postgresql://vexa@127.0.0.1:{self.port}/fit"

    def _run(self, tool, *args):
        subprocess.run([*self.as_user, str(self.bin / tool), *args], check=True, capture_output=True,
                       cwd=self.folder)

    def stop(self):
        self._run("pg_ctl", "-D", str(self.data), "-m", "immediate", "-w", "stop")


class SharedStudy(unittest.TestCase):
    def test_two_workers_share_one_study_in_postgresql(self):
        with tempfile.TemporaryDirectory() as d:
            pg = Postgres(d)
            try:
                out = Path(d) / "fit"
                done = run_fit("--levels", "1-6", "--seeds", "1-2", "--trials", "6", "--workers", "2",
                               "--jobs", "1", "--storage", pg.url, "--out", str(out))
                self.assertEqual(done.returncode, 0, done.stderr)
                study = fit.open_study(pg.url, "vexa-fit", out, create=False)
                trials = study.get_trials(deepcopy=False)
            finally:
                pg.stop()
            # Every trial once, from both workers.
            self.assertEqual(sorted(t.number for t in trials), list(range(6)))
            with open(out / "trials.csv") as f:
                rows = list(csv.DictReader(f))
            self.assertEqual([int(r["trial"]) for r in rows], list(range(6)))
            self.assertEqual(len({r["worker"] for r in rows}), 2)
            # Never a value the game would refuse.
            keys = fit.game_keys(SIM)
            for t in trials:
                for k, v in t.params.items():
                    self.assertTrue(keys[k]["lowest"] <= v <= keys[k]["highest"], f"{k}={v}")
            # The fitted file goes through the game's remote configuration as it is.
            best = json.loads((out / "best-tuning.json").read_text())
            lines = [json.dumps({"cmd": "remote_config", "values": best})]
            lines += [json.dumps({"cmd": "get_pref", "key": keys[k]["stored"]}) for k in sorted(best)]
            replies = subprocess.run([str(SIM), "script"], input="\n".join(lines) + "\n", capture_output=True,
                                     text=True, check=True).stdout.splitlines()
            self.assertTrue(json.loads(replies[0])["ok"])
            stored = {k: json.loads(r)["value"] for k, r in zip(sorted(best), replies[1:])}
            for k, text in best.items():
                self.assertAlmostEqual(stored[k], float(text), places=5, msg=k)
            self.assertTrue((out / "report.html").read_text().startswith("<!doctype html>"))


class ShardRecipe(unittest.TestCase):
    """docs/balancing.md's GNU parallel recipe, on two ssh logins to this machine."""

    def test_two_shards_on_two_ssh_workers_merge_into_the_unsharded_summary(self):
        for tool in ("parallel", "rsync", "ssh", "ssh-keygen"):
            if not shutil.which(tool):
                self.skipTest(f"{tool} is not installed (scripts/setup installs it)")
        cache = Path(os.environ.get("XDG_CACHE_HOME", Path.home() / ".cache"))
        found = [p for p in ("/usr/sbin/sshd", cache / "vexa/sshd/usr/sbin/sshd") if os.path.exists(p)]
        if not found:
            self.skipTest("no sshd (scripts/setup unpacks one)")
        sshd = str(found[0])
        with tempfile.TemporaryDirectory() as d:
            d = Path(d)
            port = free_port()
            subprocess.run(["ssh-keygen", "-q", "-t", "ed25519", "-N", "", "-f", str(d / "host")], check=True)
            subprocess.run(["ssh-keygen", "-q", "-t", "ed25519", "-N", "", "-f", str(d / "me")], check=True)
            shutil.copy(d / "me.pub", d / "authorized_keys")
            config = d / "sshd_config"
            config.write_text(
                f"Port {port}\nListenAddress 127.0.0.1\nListenAddress 127.0.0.2\nHostKey {d / 'host'}\n"
                f"AuthorizedKeysFile {d / 'authorized_keys'}\nPasswordAuthentication no\nStrictModes no\n"
                f"UsePAM no\nPidFile {d / 'sshd.pid'}\nPermitRootLogin prohibit-password\n")
            Path("/run/sshd").mkdir(exist_ok=True)  # sshd's own empty folder
            server = subprocess.Popen([sshd, "-D", "-e", "-f", str(config)], stderr=subprocess.DEVNULL)
            try:
                ssh = (f"ssh -p {port} -i {d / 'me'} -o StrictHostKeyChecking=no -o UserKnownHostsFile=/dev/null "
                       "-o BatchMode=yes -o LogLevel=ERROR")
                for _ in range(50):
                    if subprocess.run(f"{ssh} 127.0.0.1 true", shell=True).returncode == 0:
                        break
                    time.sleep(0.1)
                # The "remote" hosts' work folder holds the game and the tuning file, as on a farm.
                remote = d / "remote"
                (remote / "build" / "release" / "apps").mkdir(parents=True)
                os.symlink(SIM.resolve(), remote / "build" / "release" / "apps" / "vexa-sim")
                (remote / "early.json").write_text('{"rc_ftl": "4"}')
                here = d / "here"
                here.mkdir()
                sweep = "--levels 1-4 --seeds 1-2 --tuning early.json --jobs 1 --no-report"
                done = subprocess.run(
                    ["parallel", "--sshlogin", f"1/{ssh} 127.0.0.1,1/{ssh} 127.0.0.2", "--workdir", str(remote),
                     "--return", "shard{}", "--cleanup",
                     f"build/release/apps/vexa-sim balance {sweep} --shard {{}}/2 --out shard{{}}", ":::", "1", "2"],
                    cwd=here, capture_output=True, text=True, timeout=300)
                self.assertEqual(done.returncode, 0, done.stderr)
                merged = subprocess.run([str(SIM), "balance-merge", "shard1", "shard2", "--out", "merged",
                                         "--no-report"], cwd=here, capture_output=True, text=True)
                self.assertEqual(merged.returncode, 0, merged.stderr)
                whole = subprocess.run([str(SIM), "balance", *sweep.split(), "--out", str(d / "whole")],
                                       cwd=remote, capture_output=True, text=True)
                self.assertEqual(whole.returncode, 0, whole.stderr)
                self.assertEqual((here / "merged" / "summary.json").read_bytes(),
                                 (d / "whole" / "summary.json").read_bytes())
            finally:
                server.terminate()
                server.wait()


if __name__ == "__main__":
    unittest.main()
