#!/usr/bin/env python3
"""Writes SAMPLE1.E10, the demo's state input file: fictional certificates of the made-up state
Aldermoor (AD, FIPS 60), data year 2003, in the 1279-character layout of the state input files.

    python3 sample/data/make_sample_e10.py sample/data/SAMPLE1.E10

Most lines are sound certificates; the others each carry one fault that the import lists (see
the comments beside them), plus a duplicate, a blank record, an empty line in the middle, the
separator and three additional-information records, and an empty line at the very end.
"""
import sys

# Field positions (0-based) and widths of the 2003 layout.
F = {
    "year": (0, 4), "state": (4, 2), "cert": (6, 6), "coder": (12, 1), "lot": (13, 4), "section": (17, 1),
    "shipment": (18, 3), "filler8": (21, 8), "filler4": (29, 4), "month": (33, 2), "day": (35, 2),
    "sex": (37, 1), "age": (38, 4),
    "ia": (42, 120), "dia": (162, 20), "ib": (182, 120), "dib": (302, 20), "ic": (322, 120), "dic": (442, 20),
    "id": (462, 120), "did": (582, 20), "part2": (602, 240), "tobacco": (842, 1), "female": (843, 1),
    "femedit": (844, 1), "manner": (845, 1), "injdate": (846, 8), "injtime": (854, 4), "unit": (858, 1),
    "place": (859, 50), "atwork": (909, 1), "how": (910, 250), "transport": (1160, 30), "autperf": (1190, 1),
    "autfind": (1191, 1), "certifier": (1192, 30), "surgery": (1222, 8), "incomplete": (1230, 1),
    "contib": (1231, 1), "contic": (1232, 1), "contid": (1233, 1), "cont2": (1234, 1), "activity": (1235, 1),
    "placecode": (1236, 1), "aux": (1237, 12), "statedata": (1249, 30),
}

BASE = {"year": "2003", "state": "AD", "coder": "2", "lot": "0042", "section": "1", "shipment": "007",
        "filler8": "00000000", "filler4": "1010", "tobacco": "N", "female": " ", "manner": "N",
        "injdate": "        ", "injtime": "    ", "unit": " ", "autperf": "N", "autfind": "N",
        "surgery": "        "}


def line(**fields):
    values = dict(BASE)
    values.update(fields)
    text = [" "] * 1279
    for name, value in values.items():
        pos, width = F[name]
        value = value[:width].ljust(width)
        text[pos:pos + width] = list(value)
    return "".join(text)


def cert(number, month, day, sex, age, ia, **more):
    return line(cert=number, month=month, day=day, sex=sex, age=age, ia=ia, **more)


lines = [
    # The first line gives the batch header: 2003, AD, coder status 2, lot 0042, section 1, shipment 007.
    cert("000101", "01", "04", "M", "1067", "ACUTE MYOCARDIAL INFARCTION", dia="2 HOURS",
         ib="CORONARY ARTERY DISEASE", dib="YEARS", part2="HYPERTENSION", tobacco="Y",
         certifier="DR ORWIN TALLOW", aux="AD-0001"),
    cert("000102", "01", "09", "F", "1082", "PNEUMONIA", dia="5 DAYS", ib="DEMENTIA", dib="6 YEARS",
         certifier="DR MAREN COLDWATER"),
    cert("000103", "01", "15", "M", "1059", "LUNG CANCER", dia="8 MONTHS", tobacco="Y", autperf="Y",
         autfind="Y", certifier="DR ORWIN TALLOW", statedata="HOSPICE WARD"),
    cert("000104", "01", "22", "F", "1074", "CONGESTIVE HEART FAILURE", dia="MONTHS",
         ib="HYPERTENSIVE HEART DISEASE", dib="YEARS", certifier="DR PELL ASHGROVE"),
    # An accident with its injury fields.
    cert("000105", "02", "03", "M", "1023", "DROWNING", dia="MINUTES", manner="A", injdate="02032003",
         injtime="1530", unit="M", place="MILLPOND AT FENWICK PARK", atwork="N",
         how="FELL THROUGH ICE WHILE SKATING", activity="0", placecode="L", certifier="CORONER IVO BRACKEN"),
    # No place text: the place code "A" gives "HOME", with its listing line.
    cert("000106", "02", "15", "F", "1088", "HIP FRACTURE", dia="2 WEEKS", ib="FALL", manner="A",
         injdate="02012003", injtime="0930", unit="A", how="SLIPPED ON KITCHEN FLOOR", placecode="A",
         atwork="N", certifier="DR MAREN COLDWATER"),
    # The numeric (FIPS) state code instead of the alpha code is accepted.
    cert("000107", "02", "20", "M", "1071", "STROKE", dia="3 DAYS", ib="ATHEROSCLEROSIS", state="60",
         certifier="DR PELL ASHGROVE"),
    cert("000108", "02", "27", "F", "2011", "SEPSIS", dia="4 DAYS", certifier="DR LISBET HARROW"),
    cert("000109", "03", "02", "M", "4003", "SEPSIS", dia="2 DAYS", certifier="DR LISBET HARROW"),
    # A letter in the certificate number.
    cert("12A456", "03", "05", "F", "1070", "PNEUMONIA"),
    # Another data year.
    cert("000111", "03", "06", "M", "1066", "PNEUMONIA", year="2002"),
    # Another state.
    cert("000112", "03", "07", "F", "1077", "PNEUMONIA", state="BW"),
    # Both: a bad number and another data year give two listing lines.
    cert("12B45X", "03", "08", "M", "1061", "PNEUMONIA", year="2002"),
    # A blank record.
    line(cert="000114", month="00", day="00", sex=" ", age="9999", ia="1", tobacco=" ", manner=" ",
         autperf=" ", autfind=" "),
    # Age of zeros.
    cert("000115", "03", "12", "F", "0000", "RENAL FAILURE", dia="YEARS", certifier="DR PELL ASHGROVE"),
    # A manner of death that is not a code.
    cert("000116", "03", "14", "M", "1054", "SEPSIS", manner="Z", certifier="DR ORWIN TALLOW"),
    # Injury after the date of death.
    cert("000117", "03", "18", "M", "1033", "HEAD INJURY", manner="A", injdate="03252003", injtime="2200",
         unit="M", place="STAIRWELL", how="FELL DOWN STAIRS", certifier="CORONER IVO BRACKEN"),
    # Surgery after the date of death.
    cert("000118", "03", "21", "F", "1069", "BOWEL OBSTRUCTION", surgery="03282003",
         certifier="DR LISBET HARROW"),
    # 14:30 with the unit "A".
    cert("000119", "03", "24", "M", "1041", "HEAD INJURY", manner="A", injdate="03232003", injtime="1430",
         unit="A", place="BARN", how="KICKED BY HORSE", atwork="Y", certifier="CORONER IVO BRACKEN"),
    # Autopsy performed "Y" with findings "X".
    cert("000120", "03", "27", "F", "1090", "DEMENTIA", autperf="Y", autfind="X", certifier="DR MAREN COLDWATER"),
    # Tobacco use "Q".
    cert("000121", "04", "01", "M", "1063", "CHRONIC OBSTRUCTIVE PULMONARY DISEASE", tobacco="Q",
         certifier="DR ORWIN TALLOW"),
    # A time of injury without its unit: a warning line.
    cert("000122", "04", "03", "M", "1048", "HEAD INJURY", manner="A", injdate="04022003", injtime="0815",
         place="ORCHARD", how="FELL FROM LADDER", atwork="Y", certifier="CORONER IVO BRACKEN"),
    # No place text, place code "K".
    cert("000123", "04", "06", "F", "1019", "HEAD INJURY", manner="A", injdate="04062003", injtime="0140",
         unit="M", how="DRIVER OF CAR STRUCK TREE", transport="DRIVER", placecode="K",
         certifier="CORONER IVO BRACKEN"),
    # The number of the first certificate again: not stored, not listed.
    cert("000101", "04", "08", "M", "1067", "PNEUMONIA"),
    # Only the first apostrophe of each text goes.
    cert("000125", "04", "10", "F", "1084", "'RENAL FAILURE", ib="ALZHEIMER'S DEMENTIA", dib="YEARS",
         part2="O'BRIEN'S SYNDROME", certifier="DR PELL ASHGROVE"),
    # Month 13.
    cert("000126", "13", "11", "M", "1072", "STROKE", certifier="DR ORWIN TALLOW"),
    # An empty line with more certificates after it: listed, and the load goes on.
    "",
    # Line Ib continues line Ia.
    cert("000127", "04", "19", "M", "1068", "CHRONIC OBSTRUCTIVE", ib="PULMONARY DISEASE", contib="1",
         tobacco="Y", certifier="DR LISBET HARROW"),
    # An incomplete certificate.
    cert("000128", "04", "23", "F", "1045", "PENDING", incomplete="1", manner="P", certifier="CORONER IVO BRACKEN"),
    cert("000129", "04", "26", "M", "1027", "GUNSHOT WOUND", dia="MINUTES", manner="H", injdate="04262003",
         injtime="2315", unit="M", place="PARKING LOT", how="SHOT BY ANOTHER PERSON", atwork="N",
         autperf="Y", autfind="Y", certifier="CORONER IVO BRACKEN"),
    cert("000130", "05", "02", "F", "1058", "BREAST CANCER", dia="3 YEARS", female="1",
         certifier="DR MAREN COLDWATER"),
    # A tab inside the cause text is read as a blank.
    cert("000131", "05", "06", "M", "1079", "STROKE\tAND ATHEROSCLEROSIS", dia="2 DAYS",
         certifier="DR PELL ASHGROVE"),
    cert("000132", "05", "09", "F", "1066", "COLON CANCER", dia="1 YEAR", part2="HYPERTENSION",
         certifier="DR LISBET HARROW"),
    cert("000133", "05", "14", "M", "1044", "HEAD INJURY", ib="FELL FROM LADDER", manner="A",
         injdate="05132003", injtime="1100", unit="A", place="BUILDING SITE", atwork="Y", placecode="G",
         how="FELL FROM LADDER WHILE ROOFING", activity="2", certifier="CORONER IVO BRACKEN"),
    cert("000134", "05", "20", "M", "1031", "COCAINE OVERDOSE", manner="A", injdate="05202003",
         injtime="    ", place="HOME", how="INGESTED COCAINE", atwork="N", certifier="CORONER IVO BRACKEN"),
    cert("000135", "05", "24", "F", "1080", "RENAL FAILURE", dia="2 YEARS", ib="HYPERTENSION", dib="10 YEARS",
         certifier="DR PELL ASHGROVE"),
    "***  Additional Information Follows",
    cert("000101", "01", "04", "M", "1067", "ACUTE MYOCARDIAL INFARCTION", statedata="AMENDED BY CERTIFIER"),
    cert("000104", "01", "22", "F", "1074", "CONGESTIVE HEART FAILURE", statedata="LATE FILING"),
    cert("000130", "05", "02", "F", "1058", "BREAST CANCER", tobacco="Z", statedata="REVIEWED"),
    # An empty line at the very end ends the load quietly.
    "",
]

with open(sys.argv[1], "wb") as out:
    for text in lines:
        out.write(text.encode("ascii") + b"\r\n")
