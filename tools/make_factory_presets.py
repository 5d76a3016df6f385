#!/usr/bin/env python3
"""Writes the fourteen factory presets byte for byte.

The first eight were saved on Windows (CRLF line ends), the last six on a
system with LF line ends; both forms are kept so that the installed files
match what users of earlier versions already have on disk.
"""
import pathlib
import sys

ORDER = ["bypassOn", "channelMode", "filterButton", "globalMix", "hpfHz", "inputGain",
         "limiterButton", "lpfHz", "msDelayForPhase", "outputGain", "zorDriveDb",
         "zorFreq", "zorAmount", "wetPolarity"]

COLUMNS = ["channelMode", "filterButton", "globalMix", "hpfHz", "inputGain", "limiterButton",
           "lpfHz", "msDelayForPhase", "outputGain", "zorDriveDb", "zorFreq", "zorAmount"]

PRESETS = [
    ("Bass But Bigger", "\r\n", "0.0 0.0 100.0 0.0 0.0 1.0 20001.0 0.00 -4.590000629425049 20.35000038146973 40.0 1.0"),
    ("Bass Grind", "\r\n", "0.0 0.0 100.0 0.0 0.0 1.0 20001.0 0.00 -4.590000629425049 36.0 1190.0 0.5"),
    ("Clanky Bass", "\r\n", "0.0 0.0 100.0 0.0 0.0 1.0 20001.0 0.00 -4.590000629425049 36.0 3817.0 1.0"),
    ("Fat Snare", "\r\n", "0.0 0.0 100.0 0.0 0.0 1.0 20001.0 0.00 0.0 18.0 242.0 0.5"),
    ("Guitar Presence", "\r\n", "0.0 0.0 100.0 0.0 0.0 2.0 20001.0 0.00 0.0 6.71999979019165 1000.0 0.2750000059604645"),
    ("Huge Drum Rooms", "\r\n", "1.0 0.0 100.0 0.0 0.0 1.0 20001.0 0.00 0.0 29.88999938964844 30.0 0.500"),
    ("Kick Click", "\r\n", "0.0 0.0 100.0 0.0 0.0 1.0 20001.0 0.00 0.0 18.0 4239.0 0.4180000126361847"),
    ("Kick Drum Enlarger", "\r\n", "1.0 0.0 100.0 0.0 0.0 1.0 20001.0 0.00 0.0 18.0 30.0 0.500"),
    ("Default", "\n", "0.0 0.0 100.0 0.0 0.0 0.0 20001.0 0.00 0.0 18.0 1000.0 0.500"),
    ("Rat Parade", "\n", "0.0 0.0 100.0 25.0 2.0 0.0 19000.0 0.00 -1.0 27.0 1400.0 0.680"),
    ("Zorageddon", "\n", "0.0 1.0 100.0 45.0 4.0 1.0 17500.0 0.00 -3.5 35.0 2300.0 0.920"),
    ("Push Dem Mids", "\n", "0.0 1.0 96.0 20.0 0.0 0.0 17000.0 0.00 -0.5 22.0 1800.0 0.640"),
    ("Low End Mess", "\n", "0.0 0.0 100.0 12.0 3.0 1.0 14000.0 0.12 -1.5 29.0 420.0 0.800"),
    ("El Basico", "\n", "0.0 0.0 100.0 0.0 0.0 0.0 20001.0 0.00 0.0 16.0 900.0 0.400"),
]


def preset_text(values: str, eol: str) -> str:
    table = dict(zip(COLUMNS, values.split()))
    table["bypassOn"] = "0.0"
    table["wetPolarity"] = "0.0"
    lines = ['<?xml version="1.0" encoding="UTF-8"?>', "",
             '<ZORParamsV1 filterOffSentinelsVersion="1">']
    lines += [f'  <PARAM id="{pid}" value="{table[pid]}"/>' for pid in ORDER]
    lines.append("</ZORParamsV1>")
    return "".join(line + eol for line in lines)


def main() -> None:
    out = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else "resources/presets")
    out.mkdir(parents=True, exist_ok=True)
    for name, eol, values in PRESETS:
        (out / f"{name}.bre").write_bytes(preset_text(values, eol).encode("utf-8"))


if __name__ == "__main__":
    main()
