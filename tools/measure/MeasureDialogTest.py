#!/usr/bin/python3
"""What measure-dialog reads from the title and /proc, and the figures it makes of them."""

import argparse
import importlib.machinery
import importlib.util
import os
import tempfile
import unittest

_loader = importlib.machinery.SourceFileLoader(
    "measure_dialog", os.path.join(os.path.dirname(os.path.abspath(__file__)), "measure-dialog"))
_spec = importlib.util.spec_from_loader(_loader.name, _loader)
measure = importlib.util.module_from_spec(_spec)
_loader.exec_module(measure)


class Reading(unittest.TestCase):
    def test_frame_rate_is_read_from_the_end_of_the_title_only(self):
        cases = [
            ("Pyrelux - FPS(99)", 99),
            ("Pyrelux - FPS(0)", 0),
            ("Pyrelux - FPS(1234)", 1234),
            ("Pyrelux", None),  # a preview, or before the first second
            ("", None),
            (None, None),
            ("Pyrelux - FPS(99) - Hot", None),
            ("Pyrelux FPS(99)", None),
            ("Pyrelux - FPS()", None),
        ]
        for title, fps in cases:
            with self.subTest(title=title):
                self.assertEqual(measure.parse_fps(title), fps)

    def test_schedstat_gives_its_first_field(self):
        self.assertEqual(measure.parse_schedstat("8123456789 40213 977\n"), 8123456789)
        with self.assertRaises(ValueError):
            measure.parse_schedstat("not a number 1 2\n")

    def test_threads_are_keyed_main_by_place_others_by_name(self):
        pid = 100
        before = {100: ("pyrelux", 1000), 101: ("pyrelux", 50), 103: ("composer", 70)}
        after = {100: ("pyrelux", 4000), 101: ("pyrelux", 80), 102: ("composer", 25), 104: ("composer", 5)}
        # 101 inherited the program's name; 102 and 104 began in between, 103 ended.
        self.assertEqual(measure.cpu_by_thread(pid, before, after), {"main": 3000, "pyrelux": 30, "composer": 30})

    def test_cases_name_benchmark_pictures_or_files(self):
        self.assertEqual(measure.parse_case("ring:1920x1080"), ("ring", 1920, 1080))
        self.assertEqual(measure.parse_case("photo:640x480"), ("photo", 640, 480))
        for other in ("disc:640x480", "ring:640", "ring:640x480.bmp", "build/ring-640x480.bmp"):
            with self.subTest(case=other):
                self.assertIsNone(measure.parse_case(other))

    def test_picture_size_from_the_header(self):
        bmp = b"BM" + bytes(16) + (1920).to_bytes(4, "little") + (-1080).to_bytes(4, "little", signed=True)
        png = b"\x89PNG\r\n\x1a\n" + (13).to_bytes(4, "big") + b"IHDR" + (640).to_bytes(4, "big") + (480).to_bytes(4, "big")
        cases = [(bmp, (1920, 1080)), (png, (640, 480)), (b"\xff\xd8\xff\xe0" + bytes(30), None), (b"BM", None)]
        with tempfile.TemporaryDirectory() as folder:
            for n, (header, size) in enumerate(cases):
                path = os.path.join(folder, str(n))
                with open(path, "wb") as picture:
                    picture.write(header)
                with self.subTest(header=header[:4]):
                    self.assertEqual(measure.picture_size(path), size)


class Figures(unittest.TestCase):
    def test_a_run_counts_frames_from_the_rates_it_read(self):
        seconds = [
            {"wall": 1.0, "fps": 50, "cpu": {"main": 400_000_000, "draws": 100_000_000}},
            {"wall": 1.0, "fps": None, "cpu": {"main": 400_000_000}},
            {"wall": 2.0, "fps": 70, "cpu": {"main": 800_000_000, "draws": 300_000_000}},
        ]
        run = measure.summarise(seconds)
        self.assertEqual(run["fps"], [50, None, 70])
        self.assertEqual((run["fps_min"], run["fps_median"]), (50, 60))
        # 4 s at a mean of 60 frames/s: 240 frames for 2.0 s of processor time.
        self.assertAlmostEqual(run["ms_per_frame"], 2000 / 240)
        self.assertAlmostEqual(run["ms_per_frame_main"], 1600 / 240)
        self.assertAlmostEqual(run["core_share"]["main"], 0.4)
        self.assertAlmostEqual(run["core_share"]["draws"], 0.1)
        self.assertAlmostEqual(run["core_share_all"], 0.5)

    def test_a_run_without_frames_fails(self):
        for rates in ([None, None], [0, 0]):
            with self.subTest(rates=rates):
                with self.assertRaises(measure.Failure):
                    measure.summarise([{"wall": 1.0, "fps": n, "cpu": {"main": 1}} for n in rates])

    def test_medians_over_runs_take_each_thread_where_it_ran(self):
        def run(fps, main, extra=None):
            shares = {"main": main, **({"draws": extra} if extra is not None else {})}
            return {"fps_min": fps, "fps_median": fps + 1, "core_share_all": sum(shares.values()),
                    "ms_per_frame": main * 10, "ms_per_frame_main": main * 10, "core_share": shares}

        middle = measure.median_of([run(60, 0.3, 0.2), run(40, 0.5), run(50, 0.4, 0.6)])
        self.assertEqual((middle["fps_min"], middle["fps_median"], middle["fps_lowest"]), (50, 51, 40))
        self.assertAlmostEqual(middle["core_share"]["main"], 0.4)
        self.assertAlmostEqual(middle["core_share"]["draws"], 0.4)  # of 0.2 and 0.6
        self.assertAlmostEqual(middle["ms_per_frame"], 4.0)

    def test_environment_pairs(self):
        self.assertEqual(measure.parse_env(["PYRELUX_THREADS=1", "A=b=c", "EMPTY="]),
                         {"PYRELUX_THREADS": "1", "A": "b=c", "EMPTY": ""})
        for bad in ("PYRELUX_THREADS", "=1"):
            with self.subTest(pair=bad):
                with self.assertRaises(argparse.ArgumentTypeError):
                    measure.parse_env([bad])


if __name__ == "__main__":
    unittest.main()
