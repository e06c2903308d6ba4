#!/usr/bin/env python3
"""Seed folders for the fuzz targets, made from the project's own files.

    fuzz/make_seeds.py OUT BUILD [BATCH_FOLDER...]

OUT gets one folder per target. BUILD is a build folder of the tree (its sample/Tables holds the
sample dictionary as FoxPro tables); each BATCH_FOLDER holds batches (a .DBF with its .FPT, .CDX
and .HDR), such as the demo's demo/Batch/Data after scripts/demo has run without a display.

A table seed is the table file, then its memo file and its index file each after its mark, as
fuzz/fuzz_support.h lays them out. Run a target over its folder:

    build-fuzz/fuzz/dbf_fuzz OUT/dbf_fuzz -max_total_time=600
"""
import os
import random
import sys

MEMO_MARK = b"\0PLOX-FPT\0"
INDEX_MARK = b"\0PLOX-CDX\0"

TOP = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))


def read(path):
    with open(path, "rb") as f:
        return f.read()


def write(folder, name, data):
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, name), "wb") as f:
        f.write(data)


def companion(path, kind):
    """The file beside `path` with the same stem and the kind, in any letter case."""
    folder, name = os.path.split(path)
    stem = os.path.splitext(name)[0].upper()
    for entry in os.listdir(folder):
        s, k = os.path.splitext(entry)
        if s.upper() == stem and k.upper() == kind:
            return os.path.join(folder, entry)
    return None


def tables_in(folder):
    if not os.path.isdir(folder):
        return []
    return sorted(os.path.join(folder, e) for e in os.listdir(folder) if e.upper().endswith(".DBF"))


def table_seeds(out, folders):
    n = 0
    for folder in folders:
        for dbf in tables_in(folder):
            data = read(dbf)
            memo = companion(dbf, ".FPT")
            index = companion(dbf, ".CDX")
            whole = data
            if memo:
                whole += MEMO_MARK + read(memo)
            if index:
                whole += INDEX_MARK + read(index)
            base = os.path.basename(dbf)
            write(os.path.join(out, "dbf_fuzz"), base + ".whole", whole)
            write(os.path.join(out, "dbf_fuzz"), base, data)
            if index:
                write(os.path.join(out, "cdx_fuzz"), os.path.basename(index), read(index))
            n += 1
    return n


def index_seeds(out, rng):
    """Row keys and tag flags for xbase_index_fuzz, some with a few changed CDX bytes."""
    words = [b"Room 1", b"Room 17", b"Audio", b"Main", b"", b"zz", b"Film", b"MAIN", b"a", b"Room 42"]
    for i in range(24):
        rows = rng.randrange(0, 64)
        data = bytes([rows, rng.randrange(256)])
        for _ in range(rows):
            key = rng.choice(words)
            data += bytes([len(key)]) + key
        changes = 0 if i < 8 else rng.randrange(1, 6)
        data += bytes([changes])
        for _ in range(changes):
            data += bytes([rng.randrange(8), rng.randrange(256), 1 << rng.randrange(8)])
        data += b"Room 7 Main"
        write(os.path.join(out, "xbase_index_fuzz"), "rooms%02d" % i, data)


def text_seeds(out, batch_folders):
    hdr = os.path.join(out, "hdr_fuzz")
    write(hdr, "complete", b"B12\r\n0042\r\n1\r\n2009\r\nZA\r\n3\r\n0\r\n")
    write(hdr, "numeric", b"007\r\n0042\r\n1\r\n2003\r\n51\r\n2\r\n0\r\n")
    write(hdr, "eight", b"007\n0042\n1\n2003\nQB\n2\n0\n\n")
    write(hdr, "states", b"ZA0151Zarland\r\nQB0207Quibble Bay\r\n")
    for folder in batch_folders:
        for entry in os.listdir(folder) if os.path.isdir(folder) else []:
            if entry.upper().endswith(".HDR"):
                write(hdr, entry, read(os.path.join(folder, entry)))

    states = os.path.join(out, "state_list_fuzz")
    write(states, "states03", b"ZA0151Zarland\r\nQB0207Quibble Bay\r\nXY1313Xyland\r\n")
    write(states, "states", b"ZA51Zarland\nMO22Moravel\n")
    write(states, "short", b"Z\r\nAB01\r\n\r\n36\r\n")

    sample = read(os.path.join(TOP, "sample", "data", "SAMPLE1.E10"))
    e10 = os.path.join(out, "e10_import_fuzz")
    lines = sample.split(b"\n")
    write(e10, "SAMPLE1.E10", sample)
    write(e10, "three", b"\n".join(lines[:3]) + b"\n")
    write(e10, "demographic", b"\r\n".join(l[:42] for l in lines[:4]) + b"\r\n")
    write(e10, "separator", lines[0] + b"\n***  Additional Information Follows\r\n" + lines[1] + b"\n")

    ini = os.path.join(out, "inifile_fuzz")
    sections = b""
    for name in (b"DKVOREL", b"OmniVOREL", b"Quil", b"VOREL200"):
        sections += (b"[" + name + b"]\r\nDataPath=Data\r\nTablePath=Tables\r\nBackupPath=Backup\r\n"
                     b"QDWPath=.\r\nDictionaryActive=true\r\nCoderStatActive=false\r\n"
                     b"AutoOpenLastFileOpened=true\r\nLastFileOpened=Empty\r\n")
    write(ini, "PLOX2003.INI", sections)
    write(ini, "comments", b"; settings\n[App Settings]\nDatabaseDir=\"C:\\PLOX\"\n[omnivorel]\nLogFile=\n")

    tables = os.path.join(TOP, "sample", "tables")
    for entry in sorted(os.listdir(tables)):
        target = "extern_prompt_fuzz" if entry.upper() == "EXTERN10.DAT" else "dictionary_text_fuzz"
        write(os.path.join(out, target), entry, read(os.path.join(tables, entry)))


def record_seeds(out, rng):
    """Certificates in the layout process_record_fuzz reads: a control byte, then pieces."""
    for i in range(16):
        data = bytes([rng.randrange(256)])
        for _ in range(11):
            if rng.random() < 0.7:
                n = rng.randrange(1, 8)
                data += bytes([0x80 | n]) + bytes(rng.randrange(256) for _ in range(n))
            else:
                text = rng.choice([b"ACUTE MYOCARDIAL INFARCTION", b"FELL FROM LADDER", b"3 DAYS", b"1/2/2003"])
                data += bytes([0, len(text)]) + text
        write(os.path.join(out, "process_record_fuzz"), "cert%02d" % i, data)


def oblonix_seeds(out, build):
    """The multiple-cause stage's inputs: a road byte, then the .OIN file (the .OIN records of the
    engine's golden .OBX); for road 2 the sample OBLXTAB.2KX and "|" before it."""
    obx = read(os.path.join(TOP, "coding", "engine", "testdata", "GOLDEN.OBX"))
    oin = b"".join(line[:215] + line[316:407] + b"\r\n" for line in obx.split(b"\r\n") if line)
    folder = os.path.join(out, "oblonix_fuzz")
    write(folder, "trace", b"\0" + oin)
    write(folder, "quiet", b"\1" + oin)
    table = os.path.join(build, "sample", "Tables", "OBLXTAB.2KX")
    if os.path.exists(table):
        write(folder, "table", b"\2" + read(table) + b"|" + oin)
    write(folder, "listing", b"\3" + obx)


def vorel100_seeds(out, batch_folders):
    """VOREL200 input files for vorel100_record_fuzz: the sample .10N whole and record by record,
    one record in the older 490-character layout, and the .10N files of the batch folders."""
    folder = os.path.join(out, "vorel100_record_fuzz")
    sample = read(os.path.join(TOP, "sample", "data", "ADCONV1.10N"))
    write(folder, "ADCONV1.10N", sample)
    for i, line in enumerate(l for l in sample.split(b"\r\n") if l):
        write(folder, "record%02d" % i, line + b"\r\n")
    old = bytearray(b" " * 490)
    old[0:27] = b"2002050001011000110010000000"[:27]
    old[27:35] = b"10101A01"
    old[35:42] = b"0115065"
    old[60:79] = b"113872;905000/10231"
    write(folder, "layout2002", bytes(old) + b"\n")
    for batches in batch_folders:
        for entry in os.listdir(batches) if os.path.isdir(batches) else []:
            if entry.upper().endswith(".10N"):
                write(folder, entry, read(os.path.join(batches, entry)))


def pass200_record_seeds(out, batch_folders):
    """.2IN files for pass200_record_fuzz: the first pass's golden .2IN files whole and record by
    record, and the .2IN files of the batch folders."""
    folder = os.path.join(out, "pass200_record_fuzz")
    goldens = os.path.join(TOP, "converter", "pass1", "testdata")
    for entry in sorted(os.listdir(goldens)):
        if not entry.upper().endswith(".2IN"):
            continue
        data = read(os.path.join(goldens, entry))
        write(folder, entry, data)
        for i, line in enumerate(l for l in data.split(b"\r\n") if l):
            write(folder, "%s.record%02d" % (entry, i), line + b"\r\n")
    for batches in batch_folders:
        for entry in os.listdir(batches) if os.path.isdir(batches) else []:
            if entry.upper().endswith(".2IN"):
                write(folder, entry, read(os.path.join(batches, entry)))


# The table list of the second pass in its order (converter/pass2/Pass200Tables.cpp): the first
# byte of a pass200_tables_fuzz input picks the table.
PASS200_TABLES = ["CVTERN.W99", "CVTERN.2K8", "CANTIN.W99", "RHDTIN.W99", "IPTABLE.W99", "IPSYNS.W99",
                  "RMTABLE.W99", "RMSYNS.W99", "RMEDEMA.W99", "RMCALC.W99", "HISTCAN.W99", "HISTSYN.W99",
                  "ICATIN.W99", "ICSTIN.2K8", "ICSTIN.W99", "MCATIN.W99", "MCSTIN.W99", "ASPATIN.W99",
                  "ASPSTIN.W99", "LPTABLE.W99", "ECCVTIN.W99", "DRUGCOMP.W99", "LST1FIL.W99", "LST2FIL.W99"]


def pass200_seeds(out, build):
    """Each built table of the second pass with the key of its first record, for
    pass200_tables_fuzz: the table's number, 12 bytes of key, the file."""
    folder = os.path.join(out, "pass200_tables_fuzz")
    tables = os.path.join(build, "sample", "Tables")
    for i, name in enumerate(PASS200_TABLES):
        path = os.path.join(tables, name)
        if not os.path.exists(path):
            continue
        data = read(path)
        key = data[:12].ljust(12, b" ")
        if name not in ("IPTABLE.W99", "RMTABLE.W99", "HISTCAN.W99", "LPTABLE.W99", "ECCVTIN.W99", "DRUGCOMP.W99"):
            key = (b"%06d" % int.from_bytes(data[:4].ljust(4, b"\0"), "little", signed=True))[:12].ljust(12, b" ")
        write(folder, name, bytes([i]) + key + data)


def filter_seeds(out):
    """Condition rows for filter_expression_fuzz: each parameter with each operator of its group
    (bytes 0 and 1), a unit (byte 2), a data year after its length (byte 3), then a value of the
    kind the parameter's field holds."""
    values = [b"M", b"000010", b"045", b"03/15/2009", b"  /  /    ", b"13:45", b"  :  ", b"PNEUMONIA",
              b" HOME ", b"5", b"N", b"", b"X' .OR. 'A' $ 'A"]
    folder = os.path.join(out, "filter_expression_fuzz")
    for parameter in range(21):
        for op in range(10):
            value = values[(parameter + op) % len(values)]
            data = bytes([parameter, op, op % 8, 4]) + b"2009" + value
            write(folder, "row%02d_%d" % (parameter, op), data)


def connectives_seeds(out):
    """Token arrays on which the position search's tests of the key ends were once slow (the
    position look-up's tests build the same arrays)."""
    folder = os.path.join(out, "connectives_fuzz")
    write(folder, "slow-key-ends-group-8", bytes.fromhex(
        "0a080a080019fffdffffbffe2affffffffffffbffe2affffffff0a94ffe7fffb4aff24ffffff"))
    write(folder, "slow-key-ends", bytes.fromhex(
        "fe287f0a42524541acb845445757575757ffffffdf57ffffff5738580057575757"))
    write(folder, "slow-key-ends-injury", bytes.fromhex(
        "3730393b2f9f9f9f4348455334099f9fd09ff7ffffff452a2a533409a10c313100"))


def main():
    if len(sys.argv) < 3:
        print(__doc__, file=sys.stderr)
        return 2
    out, build = sys.argv[1], sys.argv[2]
    batches = sys.argv[3:]
    rng = random.Random(1279)
    folders = [os.path.join(TOP, "common", "xbase", "testdata", "foreign"),
               os.path.join(build, "sample", "Tables")] + batches
    count = table_seeds(out, folders)
    index_seeds(out, rng)
    text_seeds(out, batches)
    record_seeds(out, rng)
    oblonix_seeds(out, build)
    vorel100_seeds(out, batches)
    pass200_record_seeds(out, batches)
    pass200_seeds(out, build)
    filter_seeds(out)
    connectives_seeds(out)
    print("seeds of %d tables written to %s" % (count, out))
    return 0


if __name__ == "__main__":
    sys.exit(main())
