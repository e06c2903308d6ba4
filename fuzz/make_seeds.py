#!/usr/bin/env python3
"""Seed folders for the fuzz targets, made from the project's own files.

    fuzz/make_seeds.py OUT BUILD [BATCH_FOLDER...]
    fuzz/make_seeds.py --replay REPLAY TARGET BUILD

OUT gets one folder per target, every target with seeds. BUILD is a build folder of the tree: its
sample/Tables holds the sample dictionary and fixed-record tables, and its fuzz/plox_fuzz_seeds
makes what only the programs' own code makes (a batch imported from the sample's state input
file, its backup and shipment archives, a coder-time table). Each BATCH_FOLDER holds batches (a
.DBF with its .FPT, .CDX and .HDR), such as the demo's demo/Batch/Data after scripts/demo has run
without a display.

A table seed is the table file, then its memo file and its index file each after its mark, as
fuzz/fuzz_support.h lays them out. Run a target over its folder:

    build-fuzz/fuzz/dbf_fuzz CORPUS OUT/dbf_fuzz -max_total_time=600

With --replay the seeds are made in a temporary folder and the replay program of a build without
libFuzzer (plox_fuzz_replay) runs TARGET over its folder once: the tests FuzzSmoke.<target>.
"""
import os
import random
import shutil
import subprocess
import sys
import tempfile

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
                cdx = read(index)
                write(os.path.join(out, "cdx_fuzz"), os.path.basename(index), cdx)
                if len(cdx) > 11:
                    # Byte 11 (the change counter's low byte) 0: one leaf in memory when written.
                    write(os.path.join(out, "cdx_fuzz"), os.path.basename(index) + ".leaf", cdx[:11] + b"\0" + cdx[12:])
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
    # Road 4: records composed of the sample table's codes (the order of kLinkCodes in the target):
    # per record the items less one, the underlying cause, the last digit, then code and place
    # (line - 1 + 6 * (position - 1)) of each item.
    for name, records in (("link-cd", [[1, 21, 0, (0, 0), (1, 1)]]),
                          ("ambivalent", [[1, 11, 3, (11, 0), (12, 1)], [1, 11, 4, (11, 0), (12, 1)]]),
                          ("link-cm", [[2, 3, 7, (3, 0), (14, 2), (12, 3)], [1, 17, 0, (17, 0), (11, 9)]]),
                          ("delete", [[1, 20, 0, (19, 0), (20, 1)], [1, 24, 0, (23, 0), (24, 6)],
                                      [2, 30, 5, (6, 0), (30, 1), (4, 7)]]),
                          ("duplicates", [[3, 21, 0, (21, 0), (21, 1), (2, 6), (21, 12)]])):
        for trace in (0, 1):
            data = bytes([4, trace])
            for r in records:
                data += bytes(r[:3])
                for code, place in r[3:]:
                    data += bytes([code, place])
            write(folder, "%s.%d" % (name, trace), data)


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


def table_blob(dbf):
    """A table seed: the table file, then its memo file and its index file after their marks."""
    data = read(dbf)
    memo = companion(dbf, ".FPT")
    index = companion(dbf, ".CDX")
    if memo:
        data += MEMO_MARK + read(memo)
    if index:
        data += INDEX_MARK + read(index)
    return data


def lines_of(data):
    return [l for l in data.split(b"\r\n") if l]


def sample(*parts):
    return read(os.path.join(TOP, *parts))


def c_words(source, name="kWords"):
    """The word list `name` of a fuzz target's source, so that a seed can pick words by index."""
    text = read(os.path.join(TOP, "fuzz", source)).decode("latin-1")
    start = text.index(name)
    body = text[text.index("{", start) + 1:text.index("};", start)]
    words = []
    for part in body.split('"')[1::2]:
        words.append(part)
    return words


def indices(words, phrase):
    return bytes(words.index(w) for w in phrase.split() if w in words)


def equal_parts(*parts):
    """Parts padded with line ends to one length, so that a target that cuts its input into equal
    parts finds each whole."""
    size = max(len(p) for p in parts)
    out = b""
    for p in parts:
        p = p + b"\r\n" * ((size - len(p)) // 2)
        out += p + b" " * (size - len(p))
    return out


def program_files(build, made):
    """What only the programs' own code makes (fuzz/fuzz_seeds_main.cpp), into `made`."""
    tool = os.path.join(build, "fuzz", "plox_fuzz_seeds")
    if not os.path.exists(tool):
        sys.exit("make_seeds.py: %s is missing: build the target plox_fuzz_seeds first" % tool)
    subprocess.run([tool, made], check=True, stdout=subprocess.DEVNULL)


def hostile_archives(small):
    """Archives the backup code would never write, made with Python's zip module from the small
    batch's files: a name leaving its folder, a folder entry, two names differing in letter case,
    a stored (uncompressed) entry and an entry of a kind never restored."""
    import io
    import zipfile
    names = sorted(os.listdir(small))
    first = read(os.path.join(small, names[0]))
    header = read(os.path.join(small, "SMALL01.HDR")) if os.path.exists(os.path.join(small, "SMALL01.HDR")) else b"x"
    out = {}
    for label, entries, method in (
            ("escape", [("../SMALL01.HDR", header)], zipfile.ZIP_DEFLATED),
            ("folder", [("SMALL01/", b""), ("SMALL01.HDR", header)], zipfile.ZIP_DEFLATED),
            ("cases", [("SMALL01.HDR", header), ("small01.hdr", header)], zipfile.ZIP_DEFLATED),
            ("stored", [(names[0], first), ("SMALL01.HDR", header)], zipfile.ZIP_STORED),
            ("kinds", [("SMALL01.LCK", b"lock"), ("SMALL01.HDR", header)], zipfile.ZIP_DEFLATED)):
        buffer = io.BytesIO()
        with zipfile.ZipFile(buffer, "w", method) as z:
            for name, data in entries:
                z.writestr(name, data)
        out[label + ".zip"] = buffer.getvalue()
    return out


def program_seeds(out, build, made):
    """Seeds of the files the programs' own code made: archives, batches, a coder-time table."""
    archive = os.path.join(made, "archive")
    batch = os.path.join(made, "batch")
    small = os.path.join(made, "small-files")
    os.makedirs(small, exist_ok=True)
    for entry in os.listdir(batch):
        if entry.startswith("SMALL01"):
            shutil.copy(os.path.join(batch, entry), small)
    archives = {e: read(os.path.join(archive, e)) for e in sorted(os.listdir(archive))}
    archives.update(hostile_archives(small))
    for target in ("zip_restore_fuzz", "backup_restore_fuzz"):
        for name, data in archives.items():
            write(os.path.join(out, target), name, data)

    main = {n: table_blob(os.path.join(batch, n + ".DBF")) for n in ("SMALL01", "SAMPLE1")}
    extra = os.path.join(batch, "SAMPLE1A.DBF")
    if os.path.exists(extra):
        main["SAMPLE1A"] = table_blob(extra)
    for name, blob in main.items():
        additional = name.endswith("A")
        for mode in (0, 1):
            # Byte 0: bit 0 the merge into the open batch, bit 1 the bytes are the chosen batch's
            # additional-information table.
            write(os.path.join(out, "omnvorel_merge_fuzz"), "%s.%d" % (name, mode),
                  bytes([mode | (2 if additional else 0)]) + blob)
        write(os.path.join(out, "omni_view_fuzz"), name, bytes([1 if additional else 0]) + blob)

    time = table_blob(os.path.join(made, "time", "VRLTIME.DBF"))
    for option in (0, 1, 2, 7):
        write(os.path.join(out, "vrltime_fuzz"), "VRLTIME.%d" % option, bytes([option]) + time)


def dictionary_table_seeds(out, build):
    """Each sample dictionary table with its memo and index after its number (the order of
    dictionary_tables_fuzz)."""
    tables = os.path.join(build, "sample", "Tables")
    for i, name in enumerate(["BBD", "DICT", "ERN", "EXT_ERN", "RULEDATA", "THESAUR"]):
        dbf = os.path.join(tables, name + ".DBF")
        if os.path.exists(dbf):
            blob = table_blob(dbf)
            write(os.path.join(out, "dictionary_tables_fuzz"), name, bytes([i]) + blob)
            # The same table without its index, as another tool writes it.
            write(os.path.join(out, "dictionary_tables_fuzz"), name + ".noindex", bytes([i]) + read(dbf))


def word_file_seeds(out, build):
    """The converter's word files after their number (the order of word_files_fuzz)."""
    folder = os.path.join(out, "word_files_fuzz")
    for i, name in enumerate(["DELWORD.FIL", "SYNONYM.FIL", "ABBREV.FIL", "SUBERN.FIL"]):
        path = os.path.join(build, "sample", "Tables", name)
        if not os.path.exists(path):
            path = os.path.join(TOP, "sample", "converter", name)
        if os.path.exists(path):
            data = read(path)
            write(folder, name, bytes([i]) + data)
            if name != "SUBERN.FIL":
                write(folder, name + ".lf", bytes([i]) + data.replace(b"\r\n", b"\n"))


def state_table_seeds(out):
    folder = os.path.join(out, "state_table_fuzz")
    write(folder, "States03.txt", sample("sample", "tables", "States03.txt"))
    write(folder, "numeric", b"ZA0151Zarland\r\nQB0207Quibble Bay\r\n51ZZ99Numeric first\r\n")
    write(folder, "short", b"Z\r\nAB01\r\n\r\n36\r\n")


def converter_seeds(out):
    """.10N files for the converter's run, and its reject files for the rejects report."""
    folder = os.path.join(out, "vorel200_run_fuzz")
    for entry in sorted(os.listdir(os.path.join(TOP, "sample", "data"))):
        if entry.upper().endswith(".10N"):
            data = sample("sample", "data", entry)
            if len(data) <= 8192:
                write(folder, entry, data)
            write(folder, entry + ".first", lines_of(data)[0] + b"\r\n")
    write(folder, "CONV20.10N", sample("sample", "converter", "CONV20.10N"))
    # A .10N file, then after its mark the reject file that the rejects report formats.
    vrjs = os.path.join(TOP, "converter", "app", "testdata")
    first = lines_of(sample("sample", "data", "ADCONV1.10N"))[0] + b"\r\n"
    for entry in sorted(os.listdir(vrjs)):
        if entry.upper().endswith((".VRJ", ".2RJ")):
            write(folder, "rejects-" + entry, first + b"\0PLOX-VRJ\0" + read(os.path.join(vrjs, entry)))


def quil_seeds(out):
    """The coding front end's files: input files, .OBX files, answer files, reject lists."""
    qin = sample("sample", "data", "SAMPLE1.QIN")
    obx = sample("sample", "data", "SAMPLE1.OBX")
    golden_obx = sample("coding", "engine", "testdata", "GOLDEN.OBX")
    qms = sample("coding", "engine", "testdata", "GOLDEN.QMS")
    qrj = sample("coding", "engine", "testdata", "GOLDEN.QRJ")
    vrj = sample("coding", "frontend", "testdata", "REBUILD.VRJ")
    frontend = os.path.join(TOP, "coding", "frontend", "testdata")
    inputs = {"SAMPLE1.QIN": qin}
    for entry in sorted(os.listdir(frontend)):
        if entry.upper().endswith(".QIN"):
            inputs[entry] = read(os.path.join(frontend, entry))
    records = lines_of(qin)
    four = b"".join(r + b"\r\n" for r in records[:4])

    # quil_open_fuzz: byte 0 the kind (0 .QIN, 1 .ANS, 2 .OBX), then the file, then after its
    # mark the .VRJ namesake.
    folder = os.path.join(out, "quil_open_fuzz")
    for name, data in inputs.items():
        write(folder, name, b"\0" + data)
        write(folder, name + ".ANS", b"\1" + data)
    write(folder, "SAMPLE1.OBX", b"\2" + obx)
    write(folder, "GOLDEN.OBX", b"\2" + golden_obx)
    write(folder, "empty-with-vrj", b"\0" + b"\0PLOX-VRJ\0" + vrj)
    write(folder, "old-layout", b"\0" + b"\r\n".join(r[:200] for r in records[:3]) + b"\r\n")

    for target in ("quil_header_tools_fuzz", "sequence_check_fuzz", "quil_input_fuzz"):
        for name, data in inputs.items():
            if target == "sequence_check_fuzz":
                data = bytes([0, 0, 1, 0x0F, 0x42, 0x3F]) + data
            elif target == "quil_input_fuzz":
                data = b"\1" + data
            write(os.path.join(out, target), name, data)
    write(os.path.join(out, "sequence_check_fuzz"), "ADCONV1.10N", bytes([0, 0, 100, 0, 0, 200]) + sample("sample", "data", "ADCONV1.10N"))
    for mode, data in ((0, qin), (2, qrj), (3, obx), (2, qms)):
        write(os.path.join(out, "quil_input_fuzz"), "mode%d.%d" % (mode, len(data)), bytes([mode]) + data)

    for target in ("quil_edit_fuzz", "quil_editor_form_fuzz"):
        write(os.path.join(out, target), "SAMPLE1", equal_parts(qin, qms))
        write(os.path.join(out, target), "four", equal_parts(four, qms[:2000]))
    rules = os.path.join(out, "quil_editor_rules_fuzz")
    keys = bytes([9, 9, ord("I"), ord("2"), ord("1"), ord("9"), 13, 10, 6, 4, 3, 5, 1, 2, 11, 7, 8, 14, 12, 15, 17, 16])
    write(rules, "four", bytes([66]) + (four + b"\r\n\r\n")[:66 * 16] + keys)
    write(rules, "one", bytes([17]) + (records[0] + b"\r\n" + b"\r\n" * 4)[:17 * 16] + keys[:8] + bytes([16]))
    write(os.path.join(out, "quil_edit_files_fuzz"), "SAMPLE1", equal_parts(four, qrj[:1200], vrj, four))
    write(os.path.join(out, "quil_edit_files_fuzz"), "golden", equal_parts(qin, qrj, vrj, b""))

    # obx_merge_fuzz: files at each byte 0.
    merge = os.path.join(out, "obx_merge_fuzz")
    write(merge, "SAMPLE1+GOLDEN", obx + b"\0" + golden_obx)
    merged = read(os.path.join(frontend, "MERGED.OBX"))
    digit = read(os.path.join(frontend, "DIGIT5.OBX"))
    write(merge, "MERGED+DIGIT5", merged + b"\0" + digit + b"\0" + obx[:409 * 3])
    write(merge, "SAMPLE1", obx)

    # quil_filter_fuzz: the operator, the split, the values, then the records.
    filt = os.path.join(out, "quil_filter_fuzz")
    for op, values in ((0, b"I2"), (1, b"I219"), (2, b"I10I50"), (2, b"A00Z99"), (0, b"E1")):
        for label, data in (("qin", four), ("obx", obx[:409 * 4])):
            write(filt, "%d-%s-%s" % (op, values.decode(), label), bytes([op, len(values)]) + values + data)

    select = os.path.join(out, "select_cause_fuzz")
    for i, record in enumerate(records[:12]):
        write(select, "record%02d" % i, bytes([i % 8]) + record)

    rejects = os.path.join(out, "reject_file_fuzz")
    for entry in sorted(os.listdir(os.path.join(TOP, "converter", "app", "testdata"))):
        if entry.upper().endswith((".VRJ", ".2RJ")):
            write(rejects, entry, read(os.path.join(TOP, "converter", "app", "testdata", entry)))
    write(rejects, "QRJLIST.QRJ", sample("entry", "batchfiles", "testdata", "QRJLIST.QRJ"))
    write(rejects, "batch.vrj", b"2009ZA000001 I219\r\n2009ZA000123 J189\r\n2009ZA001234\r\n2009ZA00012\r\n")
    write(rejects, "batch.qrj", b"ZA 000012\r\nZA 001234\r\nQB 000001\r\n")


def engine_seeds(out, build, rng):
    """Seeds of the targets whose input is a layout of their own (keys, scripts, records)."""
    cert = os.path.join(out, "cert_form_fuzz")
    e10 = lines_of(sample("sample", "data", "SAMPLE1.E10").replace(b"\n", b"\r\n").replace(b"\r\r", b"\r"))
    for i, line in enumerate(e10[:6]):
        cause = line[42:42 + 60].strip() or b"PNEUMONIA"
        data = bytes([0x5A, i, 0xA5, 0x80 if i % 2 else 0])
        data += bytes([2, 12])  # the focus on a cause line
        for ch in cause:
            data += bytes([0x84, ch])  # typed as it stands
        data += bytes([3, 6, 0x84, ord("3"), 0x84, ord(" "), 0x84, ord("D")])  # Tab, a duration
        data += bytes([5, 0, 11, 3, 5, 4])  # a save, a form key, a save that closes
        write(cert, "type%02d" % i, data)

    tables = os.path.join(build, "sample", "Tables")
    codes = os.path.join(out, "code_table_fuzz")
    for name, record, key in (("VCODES.2KX", 6, 5), ("TRIV.2KX", 5, 5), ("CONV.2KX", 10, 5), ("TABA.2KX", 17, 5),
                              ("TABB.2KX", 28, 10), ("SUPINJ.2K8", 6, 5), ("WITHSUB.2K8", 28, 5)):
        path = os.path.join(tables, name)
        if os.path.exists(path):
            write(codes, name, bytes([record, key]) + read(path)[:record * 64])

    golden = [l.split(b" | ")[-1] for l in sample("sample", "golden", "process_all.txt").split(b"\n")
              if l and not l.startswith(b"#")]
    for i, coded in enumerate(golden[:16]):
        write(os.path.join(out, "coded_entity_fuzz"), "golden%02d" % i, coded)
    template = (b"Certificate $CERTNUM$ of lot $LOTNUM$, $DATE$\r\nDied $DEATH_DATE$ of $CAUSE$\r\n"
                b"$CERTIFICATE$\r\nPlease describe $EDIT_CAUSE$.\r\n")
    for i, coded in enumerate(golden[:6]):
        write(os.path.join(out, "query_letter_fuzz"), "letter%02d" % i, bytes([0, len(coded)]) + coded + template)

    words = c_words("connectives_fuzz.cpp")
    for i, phrase in enumerate(["PNEUMONIA DUE1 SEPSIS", "LUNG CANCER WITH M LIVER", "HEART FAILURE AND SEPSIS",
                                "STATUS POST FRACTURES FROM FALL", "CHRONIC LIVER DISEASE COMMA PNEUMONIA",
                                "SUICIDE GAS OVERDOSE", "PRIMARY SITE UNKNOWN"]):
        data = bytes([i % 2, i, i % 5])
        for j, w in enumerate(indices(words, phrase)):
            data += bytes([w, [7, 5, 3, 0][j % 4], 0])
        write(os.path.join(out, "connectives_fuzz"), "phrase%02d" % i, data)

    words = c_words("standardize_fuzz.cpp")
    for i, line in enumerate(e10[:10]):
        cause = line[42:42 + 60].strip()
        interval = [b"3 DAYS", b"2 WEEKS", b"YEARS", b"", b"1/2 HR"][i % 5]
        write(os.path.join(out, "standardize_fuzz"), "line%02d" % i, bytes([i * 2 % 4, len(interval)]) + interval + cause)
    for i, phrase in enumerate(["PNEUMONIA DUE SECONDARY CANCER", "FELL , HIP ( HEAD )", "GUNSHOT WOUND HEAD",
                                "MULTIPLE COMPLICATIONS PREMATURE BIRTH", "BLUNT FORCE INJURY CAR TRUCK"]):
        write(os.path.join(out, "standardize_fuzz"), "words%02d" % i, bytes([1, 0]) + indices(words, phrase))
    for i, line in enumerate(e10[:8]):
        cause = line[42:42 + 60].strip()
        write(os.path.join(out, "spell_scan_fuzz"), "line%02d" % i, bytes([40 + i * 20]) + bytes(range(i, i + 8)) + cause)

    cvtern = os.path.join(out, "cvtern_expand_fuzz")
    for flag, name, size in ((0, "CVTERN.W99", 72), (1, "CVTERN.2K8", 100)):
        path = os.path.join(tables, name)
        if os.path.exists(path):
            data = read(path)
            for i in range(0, min(len(data), size * 8), size):
                write(cvtern, "%s.%d" % (name, i // size), bytes([flag]) + data[i:i + size])

    expr = os.path.join(out, "expr4_fuzz")
    for i, text in enumerate([b"CERT_NMB = '000001' .AND. SEX = 'M'", b"VAL(AGE) > 1000 .OR. AGE = '9999'",
                              b"CTOD(D_OF_DEATH) >= CTOD('01/01/2009')", b"'PNEU' $ UPPER(DESCR_LIN2)",
                              b"IIF(REJECTS, RATE * 2, RATE / 3) < 10", b"DTOS(BORN) + TRIM(SEX)",
                              b"SUBSTR(INJ_TIME, 1, 2) <> '  ' .AND. .NOT. DELETED()", b"ATTR_BYTE % 1024 = 0",
                              b"STR(RATE, 8, 2) + LEFT(CERT_NMB, 3)", b"Fuzzed()"]):
        write(expr, "expr%02d" % i, text)

    script = os.path.join(out, "xbase_write_fuzz")
    for i in range(12):
        mode = [0, 1, 3, 8, 9, 16, 17, 48, 5, 2, 12, 4][i]
        patches = 0 if i < 8 else 2
        data = bytes([mode, rng.randrange(256), patches])
        for _ in range(patches):
            data += bytes([rng.randrange(12), rng.randrange(256), rng.randrange(4), rng.randrange(256)])
        data += bytes(rng.randrange(256) for _ in range(24))
        write(script, "script%02d" % i, data)
    # A leaf budget of 1, 2 and 4 leaves (mode bits 6 and 7) over walks of every tag, changes of
    # rows in them and out of their filters, appends, a delete, a flush, a pack and seeks: leaves
    # written back, let go and read again.
    ops = [11, 1 + 12 * 3, 5 + 12 * 2, 0 + 12 * 5, 11, 9, 2 + 12 * 4, 3 + 12 * 6, 11, 6, 10 + 12 * 2, 5 + 12 * 9,
           0 + 12 * 1, 11, 8, 11]
    for mode in (64 | 3 | 8, 128 | 8, 192 | 1):
        write(script, "leaves%d" % [1, 2, 4][(mode >> 6) - 1], bytes([mode, 0, 0] + ops))


def finding_seeds(out):
    """The inputs kept under fuzz/findings/<target> (each once broke a promise of its target)."""
    kept = os.path.join(TOP, "fuzz", "findings")
    if not os.path.isdir(kept):
        return
    for target in sorted(os.listdir(kept)):
        for entry in sorted(os.listdir(os.path.join(kept, target))):
            write(os.path.join(out, target), "finding-" + entry, read(os.path.join(kept, target, entry)))


def make_all(out, build, batches):
    rng = random.Random(1279)
    made = tempfile.mkdtemp(prefix="plox-seeds-")
    try:
        program_files(build, made)
        batches = [os.path.join(made, "batch")] + list(batches)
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
        finding_seeds(out)
        program_seeds(out, build, made)
        dictionary_table_seeds(out, build)
        word_file_seeds(out, build)
        state_table_seeds(out)
        converter_seeds(out)
        quil_seeds(out)
        engine_seeds(out, build, rng)
    finally:
        shutil.rmtree(made, ignore_errors=True)
    return count


def replay(program, target, build):
    """The seeds made in a temporary folder, and the target run over its own once."""
    out = tempfile.mkdtemp(prefix="plox-smoke-")
    try:
        make_all(out, build, [])
        folder = os.path.join(out, target)
        if not os.path.isdir(folder):
            print("make_seeds.py: no seeds for %s" % target, file=sys.stderr)
            return 1
        return subprocess.run([program, target, folder]).returncode
    finally:
        shutil.rmtree(out, ignore_errors=True)


def main():
    if len(sys.argv) == 5 and sys.argv[1] == "--replay":
        return replay(sys.argv[2], sys.argv[3], sys.argv[4])
    if len(sys.argv) < 3 or sys.argv[1].startswith("-"):
        print(__doc__, file=sys.stderr)
        return 2
    out, build = sys.argv[1], sys.argv[2]
    count = make_all(out, build, sys.argv[3:])
    print("seeds of %d tables and of %d targets written to %s" % (count, len(os.listdir(out)), out))
    return 0


if __name__ == "__main__":
    sys.exit(main())
