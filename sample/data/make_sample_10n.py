#!/usr/bin/env python3
"""Writes ADCONV1.10N, a small VOREL200 input file of the made-up state Aldermoor (AD): fictional
certificates of data year 2003 in the 504-character VOREL100 layout that OmnVOREL writes and the
converter's first pass reads, one record a line with CR LF.

    python3 sample/data/make_sample_10n.py sample/data/ADCONV1.10N
    python3 sample/data/make_sample_10n.py --families sample/data/ADFAMIL.10N
    python3 sample/data/make_sample_10n.py --surgery sample/data/ADSURGY.10N
    python3 sample/data/make_sample_10n.py --injuries sample/data/ADINJUR.10N
    python3 sample/data/make_sample_10n.py --whole sample/data/ADWHOLE.10N
    python3 sample/data/make_sample_10n.py --poisons sample/data/ADPOISN.10N

With --families it writes ADFAMIL.10N instead: one record for each family of the second pass's
anchor-and-subanchor steps, its terms the fictional numbers of their sample table rows. With
--surgery it writes ADSURGY.10N: records of the surgery steps (a surgery date without a surgery
term, SURGERY NOS under the condition it was done for, a post-operative condition, a SURGERY NOS
beside a post-operative condition), their terms the surgery rows of the sample tables. With
--injuries it writes ADINJUR.10N: an injury with its late effect, a traumatic condition and an
intent-of-certifier anchor with its subanchor. With
--whole it writes ADWHOLE.10N, the converter's end-to-end batch: about thirty certificates whose
terms together pass through every instruction family of the second pass. With
--poisons it writes ADPOISN.10N: the records of the poison and drug-therapy steps.

The cause text of each record is a coded entity string as the literal coding engine writes it:
terms separated by ';', lines by '/', Part II after '*', a duration as '&' and three digits after
its term, an external-cause term after '>', '?' for a cancer whose primary site is unknown; a
term is an entity number of the sample dictionary (sample/tables) or text. Between them the
records give every count of the first pass's statistics something to count (see the comments).
"""
import sys

# Field positions (0-based) and widths of the 504-character layout.
F = {
    "year": (0, 4), "state": (4, 2), "cert": (6, 6), "coder": (12, 1), "lot": (13, 4), "section": (17, 1),
    "shipment": (18, 3), "filler": (21, 8), "code": (29, 4), "month": (33, 2), "day": (35, 2), "sex": (37, 1),
    "age": (38, 4), "review": (42, 1), "part1": (43, 300), "tobacco": (343, 1), "pregnancy": (344, 1),
    "femedit": (345, 1), "manner": (346, 1), "injdate": (347, 8), "injtime": (355, 4), "atwork": (359, 1),
    "part2": (360, 60), "autperf": (420, 1), "autfind": (421, 1), "certifier": (422, 30), "surgery": (452, 8),
    "activity": (460, 1), "placecode": (461, 1), "aux": (462, 12), "statedata": (474, 30),
}

BASE = {"year": "2003", "state": "AD", "coder": "2", "lot": "0042", "section": "1", "shipment": "007",
        "filler": "00000000", "code": "1010", "tobacco": "N", "manner": "N", "autperf": "N", "autfind": "N"}


def record(cert, month, day, sex, age, part1, **more):
    values = dict(BASE, cert=cert, month=month, day=day, sex=sex, age=age, part1=part1)
    values.update(more)
    text = [" "] * 504
    for name, value in values.items():
        pos, width = F[name]
        text[pos:pos + len(value[:width])] = list(value[:width])
    if text[503] == " ":
        text[503] = "."
    return "".join(text)


records = [
    # Numbers, a text term with its duration, Part II and the injury description; the tobacco
    # flag adds 077828 after the injury terms.
    record("000101", "01", "04", "M", "1067", "113872;094200/HEART FAILURE&012*905000", part2="905010",
           tobacco="Y", manner="A", injdate="01022003", injtime="1530", atwork="N", activity="0",
           placecode="A", certifier="DR ORWIN TALLOW", aux="AD-0001"),
    # The same identification again: dropped as a duplicate.
    record("000101", "01", "04", "M", "1067", "102310"),
    # No conditions: the 360 characters from the cause text on are blanks (in this layout they
    # take in the tobacco, pregnancy and manner fields).
    record("000102", "01", "09", "F", "1082", "", tobacco=" ", manner=" "),
    # An empty cause text with a manner of death: not "no conditions", and no terms.
    record("000103", "01", "15", "M", "1059", "", tobacco=" ", manner="7"),
    # Seven digits, and a text that no dictionary key matches.
    record("000104", "01", "22", "F", "1074", "1138720;ZORBLAX"),
    # Two Part IIs.
    record("000105", "02", "03", "M", "1023", "113872*110100*108748"),
    # A duration before any term: a format error.
    record("000106", "02", "15", "F", "1088", "&012;113872"),
    # Sent to manual review by the data-entry program.
    record("000107", "02", "20", "M", "1071", "102310", review="2"),
    # Thirteen terms on one line.
    record("000108", "02", "27", "F", "2011", ";".join(["102310"] * 13)),
    # Sixteen terms on two lines.
    record("000109", "03", "02", "M", "4003", ";".join(["113872"] * 8) + "/" + ";".join(["110200"] * 8)),
    # A duration of two digits and one with a letter.
    record("000110", "03", "05", "F", "1070", "102310&01;110400&0A2"),
    # Text terms: a deleted word with its duration (over-ridden by the input's), and one term for
    # each qualifier counter, the singulars of a third attempt.
    record("000111", "03", "06", "M", "1066",
           "RECENT MYOCARDIAL INFARCTION&012;PRIMARY LUNG CANCER;OLD MYOCARDIAL INFARCTION;"
           "MULTIPLE CLEFT PALATE;BILATERAL HEAD INJURY;RIGHT BREAST CANCER;2ND DEGREE SCALD;"
           "HEARTS FAILURE"),
    # A cancer of unknown primary site, an external-cause term, and the pregnancy code.
    record("000112", "03", "07", "F", "1031", "094009;?", part2=">HOM;905400", pregnancy="3", manner="S"),
]

# One record per family of the second pass's anchor-and-subanchor steps (numbers the dictionary does
# not hold pass through the first pass as they are).
families = [
    # Infectious and parasitic: the anchor, its subanchor at the head of the next line.
    record("000201", "04", "01", "M", "1061", "150000/150100"),
    # Relating and modifying: the anchor and the subanchor after it.
    record("000202", "04", "02", "F", "1072", "130000;130100"),
    # Malignant cancers: the anchor of table 1 and a term serving tables 1 and 3.
    record("000203", "04", "03", "M", "1058", "140500;140600"),
    # Histological cancer: the anchor and its type at the head of the next line.
    record("000204", "04", "04", "F", "1064", "160000/160100"),
    # Cancer lists: a list 12 cancer and a list 22 cancer, which becomes its secondary.
    record("000205", "04", "05", "M", "1077", "094200;094220"),
    # Asphyxia: the anchor of instruction 6 and its external cause at the head of the next line,
    # which takes the anchor's place.
    record("000206", "04", "06", "F", "1081", "093880/905410", manner="A", injdate="04052003", injtime="1200",
           atwork="N", activity="0", placecode="A"),
    # Asphyxia: an anchor with an external cause beside it, paired by the adjacent E-code pass.
    record("000207", "04", "07", "M", "1044", "093930;905150", manner="A", injdate="04062003", injtime="0800",
           atwork="N", activity="0", placecode="A"),
]

# The surgery steps (the surgery rows of sample/converter/CVTERN.txt, LST1FIL and LST2FIL).
surgery = [
    # A surgery date and no surgery term: SURGERY NOS is added at the end of Part II.
    record("000301", "04", "06", "M", "1063", "170500/110300", surgery="03102003"),
    # SURGERY NOS on line 2 under a condition of surgery list 2 whose recode is an injury.
    record("000302", "04", "07", "F", "1070", "170100/098703/170500"),
    # A post-operative condition beside a condition of surgery list 3 whose recode is an injury.
    record("000303", "04", "08", "M", "1055", "170500/000200;170300"),
    # SURGERY NOS followed by a post-operative condition: the record goes to review.
    record("000304", "04", "09", "F", "1081", "098703;107134"),
]

# The poison and drug-therapy steps: a toxic anchor above a poisoning by two different poisons
# (X42 and X44, whose E-codes become X44), a drug therapy whose condition on the line above has a
# complication record, and the same therapy in an accidental poisoning, recoded as a poison.
INJURY = dict(injdate="03012003", injtime="1200", atwork="N", activity="0", placecode="A",
              certifier="CORONER IVO BRACKEN")
poisons = [
    record("000301", "03", "02", "M", "1034", "600310/905300;600081", manner="A", **INJURY),
    record("000302", "03", "09", "F", "1071", "110200/600092"),
    record("000303", "03", "12", "M", "1045", "905300/600092", manner="A", **INJURY),
]

# The injury steps and the intent of certifier (rows at the end of sample/converter/CVTERN.txt).
injuries = [
    # A head injury of late-effect class 1 over a fall, the injury 26 months before the death: its
    # late-effect number.
    record("000401", "03", "10", "M", "1045", "175001/905201", manner="A", injdate="01152001"),
    # A haemorrhage of traumatic class 0 over a fall in an accident: its traumatic number.
    record("000402", "03", "11", "F", "1052", "175011/905201", manner="A"),
    # An intent-of-certifier anchor (instruction 1) with its subanchor on the line below.
    record("000403", "03", "12", "M", "1068", "173101/174101"),
]

# The converter's end-to-end batch: plain diseases, every anchor-and-subanchor family, the
# rheumatic heart disease instructions (rows of sample/converter/RHDTIN.W99.txt and the RHD block of
# CVTERN.txt), the recodes by sex, duration, age and congenital condition, the external causes, a
# poisoning, surgery and the post-operative numbers, the unknown cause and a number the
# conversion table does not hold.
ACCIDENT = dict(manner="A", injdate="02102003", injtime="0930", atwork="N", activity="0", placecode="0",
                certifier="DR MAREN QUILLBY", aux="AD-0400")
whole = [
    # Plain diseases over three lines, with Part II.
    record("000401", "05", "01", "M", "1072", "102311/113872/107201", part2="108748"),
    # The anchor-and-subanchor families: infectious and parasitic, relating and modifying,
    # malignant cancers, histological cancer, the cancer lists.
    record("000402", "05", "02", "F", "1061", "150000/150100"),
    record("000403", "05", "03", "M", "1072", "130000;130100"),
    record("000404", "05", "04", "F", "1058", "140500;140600"),
    record("000405", "05", "05", "M", "1064", "160000/160100"),
    record("000406", "05", "06", "F", "1077", "094200;094220"),
    # Rheumatic heart disease, each record one instruction: 9 converting both terms; 9 with list 04
    # below its anchor; 1 converting every list-05 term before 080348; 2 deleting its anchor; 3
    # bottom-up with a short duration; 4 and 5, each stopping the step; 6 over list 05 and 7A; 7/8
    # with "206" and with no duration at 10 years; 10 at 14 years; 11 and 13; 12.
    record("000411", "06", "01", "M", "1040", "201100/201000"),
    record("000412", "06", "02", "F", "1040", "201100/200400/201000"),
    record("000413", "06", "03", "M", "1040", "200500;080348/200500/079362"),
    record("000414", "06", "04", "F", "1040", "079322/200300/200500"),
    record("000415", "06", "05", "M", "1040", "200300/200500&203/200310"),
    record("000416", "06", "06", "F", "1040", "200600/079322"),
    record("000417", "06", "07", "M", "1040", "200300/079317"),
    record("000418", "06", "08", "F", "1040", "200500/207100/207300"),
    record("000419", "06", "09", "M", "1040", "200900&206/200500/079322"),
    record("000420", "06", "10", "F", "1010", "200900/200500"),
    record("000421", "06", "11", "M", "1014", "200500/201300/079362"),
    record("000422", "06", "12", "F", "1040", "201300;201000/079362"),
    record("000423", "06", "13", "M", "1040", "200800/200400;200800"),
    # Recodes: a female-only term for a male; a duration of two days and one of five years; a
    # child's recode; a condition above a congenital one.
    record("000431", "07", "01", "M", "1055", "600010;113872"),
    record("000432", "07", "02", "F", "1066", "600020&402/600024&005"),
    record("000433", "07", "03", "M", "1008", "600034/093870"),
    record("000434", "07", "04", "F", "1001", "600040/600042"),
    # External causes: a fall with a hip fracture, a gunshot wound ruled a homicide, a drowning
    # ruled a suicide, a cocaine overdose, a fire.
    record("000441", "08", "01", "M", "1081", "905010/905000", **ACCIDENT),
    record("000442", "08", "02", "M", "1029", "905020", **dict(ACCIDENT, manner="H", placecode="4")),
    record("000443", "08", "03", "F", "1034", "905400", **dict(ACCIDENT, manner="S", placecode="9")),
    record("000444", "08", "04", "M", "1031", "905300", **ACCIDENT),
    record("000445", "08", "05", "F", "1047", "600083/905030", **ACCIDENT),
    # Asphyxia: an anchor whose external cause on the line below takes its place; an anchor paired
    # with the external cause beside it.
    record("000446", "08", "06", "F", "1081", "093880/905410", **dict(ACCIDENT, placecode="A")),
    record("000447", "08", "07", "M", "1044", "093930;905150", **dict(ACCIDENT, placecode="A")),
    # A toxic anchor above a poisoning by two poisons; a drug therapy of class 1 under a condition
    # with a complication record; the same therapy in an accidental poisoning, recoded as a poison.
    record("000448", "08", "08", "M", "1034", "600310/905300;600081", **ACCIDENT),
    record("000449", "08", "09", "F", "1071", "110200/600092"),
    record("000450", "08", "10", "M", "1045", "905300/600092", **ACCIDENT),
    # A head injury of late-effect class 1 over a fall 26 months before the death; a haemorrhage
    # of traumatic class 0 over a fall; an intent-of-certifier anchor with its subanchor below.
    record("000455", "08", "11", "M", "1045", "175001/905201", **dict(ACCIDENT, injdate="01152001")),
    record("000456", "08", "12", "F", "1052", "175011/905201", **ACCIDENT),
    record("000457", "08", "13", "M", "1068", "173101/174101"),
    # Drug therapy of class 2 on a sepsis; a surgery date without a surgery term; a post-operative
    # number.
    record("000451", "09", "01", "F", "1068", "110200/600090"),
    record("000452", "09", "02", "M", "1070", "106000/093870", surgery="09012003"),
    record("000453", "09", "03", "F", "1063", "097683/106000"),
    # The unknown cause; a number the conversion table does not hold.
    record("000461", "10", "01", "M", "1050", "600050"),
    record("000462", "10", "02", "F", "1075", "113872;777777"),
]

if sys.argv[1] == "--families":
    records, sys.argv[1] = families, sys.argv[2]
elif sys.argv[1] == "--surgery":
    records, sys.argv[1] = surgery, sys.argv[2]
elif sys.argv[1] == "--poisons":
    records, sys.argv[1] = poisons, sys.argv[2]
elif sys.argv[1] == "--injuries":
    records, sys.argv[1] = injuries, sys.argv[2]
elif sys.argv[1] == "--whole":
    records, sys.argv[1] = whole, sys.argv[2]

with open(sys.argv[1], "w", newline="\r\n", encoding="cp1252") as out:
    for r in records:
        assert len(r) == 504
        out.write(r + "\n")
