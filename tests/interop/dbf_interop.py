#!/usr/bin/python3
"""Interop check of the BidFile import against an independent dBASE writer.

The tables of a two-unit-project bid are written by python-dbf (Debian package python3-dbf) as
Visual FoxPro tables in code page 936, with a 64-byte-block memo file for the bill items. The
script assembles them into a BidFile itself, runs the built `veredo-cli check` on it in a
temporary program folder and reads the CheckDatabase back with Python's sqlite3 module.

Nothing here shares code with the program or with its own test writer, so a misreading that
both of them share shows up as a mismatch.

Usage: dbf_interop.py <veredo-cli> <program folder of the build (bin)>
Exit status 0 when every row matches; 1 with a message naming the first mismatch.
"""

import datetime
import os
import shutil
import sqlite3
import subprocess
import sys
import tempfile
import warnings

# The packaged python-dbf trips a SyntaxWarning in its own source when it is compiled.
warnings.filterwarnings("ignore", category=SyntaxWarning)
try:
    import dbf  # noqa: E402
except ImportError:
    # A missing writer fails the check rather than passing it unseen.
    sys.exit("Debian's python3-dbf is not installed; tools/install-deps.sh installs it")

FILE_NAME = "投标文件甲.bsj"
UNIT1 = ("0001", "建筑", "土建工程")
UNIT2 = ("0002", "安装", "安装工程")
LABEL1 = FILE_NAME + "\\" + UNIT1[2]
LABEL2 = FILE_NAME + "\\" + UNIT2[2]
GBK_CODE_PAGE_MARK = 0x7A  # code page 936 in the table header

PARTS = ["RG", "CL", "ZC", "SB", "JX", "FY", "GF", "LR"]
COEFFICIENT_PARTS = ["RG", "CL", "JX", "FY", "GF", "LR"]
TOTALS = ["HJ_GC", "HJ_C1", "HJ_C2", "HJ", "HJ_RG", "HJ_CL", "HJ_ZC", "HJ_SB", "HJ_JX", "HJ_FY",
          "HJ_GF", "HJ_LR", "HJ_SJ", "HJ_QT"]


class Mismatch(Exception):
    pass


def check(condition, message):
    if not condition:
        raise Mismatch(message)


def expect_equal(what, got, expected):
    if got != expected:
        raise Mismatch("%s\n  expected: %r\n  got:      %r" % (what, expected, got))


# ------------------------------------------------------------------------------------------
# Tables written by python-dbf
# ------------------------------------------------------------------------------------------

class TableWriter:
    """Writes each table with python-dbf into a work folder and returns its file images."""

    def __init__(self, folder):
        self.folder = folder
        self.count = 0

    def write(self, spec, records):
        self.count += 1
        path = os.path.join(self.folder, "t%02d.dbf" % self.count)
        table = dbf.Table(path, spec, dbf_type="vfp", codepage=GBK_CODE_PAGE_MARK, memo_size=64)
        table.open(dbf.READ_WRITE)
        for record in records:
            table.append({name.lower(): value for name, value in record.items()})
        table.close()
        with open(path, "rb") as f:
            image = f.read()
        # The fixture must be what the test means it to be: a Visual FoxPro table in GBK.
        check(image[0] == 0x30, "python-dbf wrote version byte 0x%02X, not 0x30" % image[0])
        check(image[29] == GBK_CODE_PAGE_MARK,
              "python-dbf wrote code page mark 0x%02X, not 0x7A" % image[29])
        memo = None
        memo_path = path[:-4] + ".fpt"
        if os.path.exists(memo_path):
            with open(memo_path, "rb") as f:
                memo = f.read()
            check(int.from_bytes(memo[6:8], "big") == 64,
                  "python-dbf wrote a memo file with %d-byte blocks, not 64"
                  % int.from_bytes(memo[6:8], "big"))
        return image, memo


def spec_of(fields):
    return "; ".join(fields)


def bill_fields(with_memo, missing=()):
    fields = ["LRH C(20)", "DEBH C(9)", "DEBH_ C(3)", "DEMC C(100)", "DEDW C(10)"]
    if with_memo:
        fields.append("SM M")
    fields += ["GCLGS N(14,3)", "DJ N(12,2)"]
    fields += ["DJ_%s N(12,2)" % p for p in PARTS if "DJ_" + p not in missing]
    fields.append("HJ N(14,2)")
    fields += ["HJ_%s N(14,2)" % p for p in PARTS if "HJ_" + p not in missing]
    return spec_of(fields)


def measure_fields():
    fields = ["LRH C(20)", "DEBH C(9)", "DEBH_ C(3)", "MC C(100)", "JSJC C(40)", "FL N(8,4)",
              "HJ N(14,2)"]
    fields += ["HJ_%s N(14,2)" % p for p in COEFFICIENT_PARTS]
    return spec_of(fields)


def coefficient_fields():
    fields = ["LRH C(20)", "MC C(100)", "JSJC C(40)", "FL N(8,4)", "HJ N(14,2)"]
    fields += ["HJ_%s N(14,2)" % p for p in COEFFICIENT_PARTS]
    return spec_of(fields)


UNPRICED_FIELDS = spec_of(["LRH C(20)", "MCGG C(60)", "GG C(40)", "LB C(10)", "DW C(10)",
                           "DJ N(12,2)", "CGF N(10,2)", "HJL N(14,4)", "HJ N(14,2)",
                           "HJ_ZC N(14,2)", "HJ_SB N(14,2)", "HJ_GF N(14,2)", "HJ_LR N(14,2)"])
MATERIAL_FIELDS = spec_of(["LRH C(20)", "MCGG C(100)", "LB C(10)", "DW C(10)", "DJ N(12,2)",
                           "CGF N(10,2)", "XHL N(8,4)", "HJL N(14,4)", "HJ N(14,2)"])
LABOUR_FIELDS = spec_of(["LRH C(20)", "MCGG C(100)", "LB C(10)", "DW C(10)", "DJ_JJ N(12,2)",
                         "DJ N(12,2)", "HJL N(14,4)", "HJ N(14,2)"])
PROJECT_FIELDS = spec_of(["GCMC C(100)", "JSDW C(60)", "BZDW C(60)", "BZRQ D", "JZMJ N(12,2)",
                          "JZMJ_SC N(12,2)", "NAME C(10)", "ZY C(10)", "ZD_ZC_CGF C(1)",
                          "ZC_CGFL N(6,2)", "HJXS N(1,0)", "DJXS N(1,0)", "FYL N(8,4)",
                          "FYL_GS N(8,4)", "FYL_GF N(8,4)", "LRL N(8,4)", "GF_FD N(8,4)"])
TOTAL_FIELDS = spec_of(["HC C(10)", "ZY C(10)", "MC C(100)"] + ["%s N(16,2)" % t for t in TOTALS])
OTHER_FIELDS = spec_of(["BH C(10)", "MC C(40)", "SL N(10,2)"])

MEMO_B1 = "场地找平±300mm以内\r\n含弃土's 外运"
MEMO_B3 = ("1.混凝土种类:商品混凝土\r\n2.混凝土强度等级:C15\r\n"
           "3.部位:基础垫层，本行较长，使这段说明跨过一个64字节的块")
MEMO_B5 = "1.名称:镀锌钢管\r\n2.规格:SC20"


def bid_segments(writer):
    """The 42 Segments of the bid, in file order (None for the bill items' memo slot)."""
    segments = {}

    segments[1], _ = writer.write(PROJECT_FIELDS, [
        {"GCMC": "滨河'花园3#楼", "JSDW": '城投"置业"', "BZDW": "华建集团",
         "BZRQ": datetime.date(2024, 3, 15), "JZMJ": 1234.5, "JZMJ_SC": None},
        {"GCMC": UNIT1[2], "NAME": UNIT1[0], "ZY": UNIT1[1], "ZD_ZC_CGF": "1", "ZC_CGFL": 2.5,
         "HJXS": 2, "DJXS": 2, "FYL": 1, "FYL_GS": 12.5, "FYL_GF": 3.25, "LRL": 7, "GF_FD": 1},
        {"GCMC": UNIT2[2], "NAME": UNIT2[0], "ZY": UNIT2[1], "ZD_ZC_CGF": "0", "ZC_CGFL": None,
         "HJXS": 2, "DJXS": 2, "FYL": 1.1, "FYL_GS": 10, "FYL_GF": 3, "LRL": 5.5, "GF_FD": 1},
    ])

    def totals(hc, zy, mc, amounts):
        record = {"HC": hc, "ZY": zy, "MC": mc}
        record.update(amounts)
        return record

    segments[3], _ = writer.write(TOTAL_FIELDS, [
        totals("1", UNIT1[1], UNIT1[2],
               {"HJ_GC": 12.50, "HJ_C1": 8650.4, "HJ_C2": 4518.72, "HJ": 60123.45,
                "HJ_RG": 21000, "HJ_CL": 15000.1, "HJ_ZC": 949.13, "HJ_SB": 0, "HJ_JX": 3200,
                "HJ_FY": 2100.5, "HJ_GF": 1500, "HJ_LR": 1300, "HJ_SJ": 4960.18, "HJ_QT": None}),
        totals("2", UNIT2[1], UNIT2[2],
               {"HJ_GC": 8758.56, "HJ_C1": 1200, "HJ_C2": 0, "HJ": 11500.0,
                "HJ_RG": 3000, "HJ_CL": 2000, "HJ_ZC": 2150, "HJ_SB": 0, "HJ_JX": 100,
                "HJ_FY": 300, "HJ_GF": 200, "HJ_LR": 250, "HJ_SJ": 948.75, "HJ_QT": 1.5}),
        totals("3", "", "", {"HJ": 99}),  # no MC: not imported
    ])

    segments[10], _ = writer.write(MATERIAL_FIELDS, [
        {"LRH": "00010001", "MCGG": "水泥'P.O 42.5", "LB": "材料", "DW": "t", "DJ": 420.00,
         "CGF": 8.40, "XHL": 1.01, "HJL": 35.5, "HJ": 14910.00},
        {"LRH": "00020001", "MCGG": 'PVC管"De110"', "LB": "主材", "DW": "", "DJ": 35.80,
         "CGF": None, "XHL": 1.02, "HJL": 120, "HJ": 4296.00},
        {"LRH": "00010002", "MCGG": "\u3000中砂 ", "LB": "材料", "DW": "m3", "DJ": None,
         "CGF": 0, "XHL": 0, "HJL": 5, "HJ": 0},
        {"LRH": "00090001", "MCGG": "钢筋HRB400", "LB": "主材", "DW": "t", "DJ": 4100.50,
         "CGF": 0, "XHL": 0, "HJL": 2, "HJ": 8201.00},
    ])

    segments[13], _ = writer.write(LABOUR_FIELDS, [
        {"LRH": "00010001", "MCGG": "综合工日", "LB": "人工", "DW": "工日", "DJ_JJ": 98,
         "DJ": 120, "HJL": 3, "HJ": 360},
    ])

    for n in range(1, 17):
        if n not in segments:
            segments[n], _ = writer.write(OTHER_FIELDS, [{"BH": str(n), "MC": "备用", "SL": 0}])

    def bill(lrh, debh, name, unit, quantity, price, total, memo=None, parts=None):
        record = {"LRH": lrh, "DEBH": debh[:9], "DEBH_": debh[9:], "DEMC": name, "DEDW": unit,
                  "GCLGS": quantity, "DJ": price, "HJ": total}
        if memo is not None:
            record["SM"] = memo
        record.update(parts or {})
        return record

    # Unit project 1: Segments 17 to 29.
    base = 16
    segments[base + 1], segments[base + 2] = writer.write(bill_fields(True), [
        bill("00010101", "010101001001", "平整场地", "m2", 500, None, None, memo=MEMO_B1),
        bill("00010102", "010101002001", "挖一般土方", "m3", 1200.5, 25.00, 30012.50,
             parts={"DJ_RG": 12.50, "DJ_CL": 0, "DJ_JX": 8.2, "DJ_FY": 2.3, "DJ_GF": 1,
                    "DJ_LR": 1, "HJ_RG": 15006.25, "HJ_CL": 0, "HJ_JX": 9844.1,
                    "HJ_FY": 2761.15, "HJ_GF": 1200.5, "HJ_LR": 1200.5}),
        bill("00010103", "010501001002", "垫层 C15", "m3", 45.6, 412.37, 18804.07,
             memo=MEMO_B3, parts={"DJ_ZC": 300.5, "HJ_ZC": 13702.8}),
    ])
    segments[base + 3], _ = writer.write(coefficient_fields(), [
        {"LRH": "99990001", "MC": "安全文明施工费", "JSJC": "分部分项合计", "FL": 3.5,
         "HJ": 1680.35, "HJ_RG": 500, "HJ_CL": 400, "HJ_JX": 80.35, "HJ_FY": 300, "HJ_GF": 200,
         "HJ_LR": 200},
        {"LRH": "", "MC": "夜间施工增加费", "JSJC": "人工费", "FL": 1, "HJ": 210.00},
    ])
    segments[base + 5], _ = writer.write(UNPRICED_FIELDS, [
        {"LRH": "00010501", "MCGG": "商品混凝土", "GG": "C30", "LB": "主材", "DW": "m3",
         "DJ": 10, "CGF": 0.25, "HJL": 4, "HJ": 42, "HJ_ZC": 42, "HJ_SB": None, "HJ_GF": 0.5,
         "HJ_LR": None},
        {"LRH": "00010502", "MCGG": "镀锌钢管", "GG": "", "LB": "主材", "DW": "m",
         "DJ": 23.6, "CGF": 0.59, "HJL": 37.5, "HJ": 907.13, "HJ_ZC": 907.13},
        {"LRH": "00010503", "MCGG": "止水钢板", "GG": "-3×300", "LB": "主材", "DW": "m",
         "DJ": 8, "CGF": 0, "HJL": None, "HJ": 0},
    ])
    segments[base + 7], _ = writer.write(measure_fields(), [
        {"LRH": "00010701", "DEBH": "011701001", "DEBH_": "001", "MC": "综合脚手架",
         "JSJC": "建筑面积", "FL": 0, "HJ": 8650.40, "HJ_RG": 3000, "HJ_CL": 4500.4,
         "HJ_JX": 400, "HJ_FY": 350, "HJ_GF": 200, "HJ_LR": 200},
        {"LRH": "00010702", "DEBH": "011707002", "DEBH_": "001", "MC": "夜间施工",
         "JSJC": "", "FL": None, "HJ": None},
    ])
    # Measures of the second kind, written without the equipment fields DJ_SB and HJ_SB.
    segments[base + 9], _ = writer.write(bill_fields(False, missing=("DJ_SB", "HJ_SB")), [
        bill("00010901", "011702001001", "基础模板", "m2", 86.4, 52.30, 4518.72,
             parts={"DJ_RG": 20, "DJ_CL": 25.3, "DJ_JX": 2, "DJ_FY": 3, "DJ_GF": 1, "DJ_LR": 1,
                    "HJ_RG": 1728, "HJ_CL": 2185.92, "HJ_JX": 172.8, "HJ_FY": 259.2,
                    "HJ_GF": 86.4, "HJ_LR": 86.4}),
    ])

    # Unit project 2: Segments 30 to 42.
    base = 29
    segments[base + 1], segments[base + 2] = writer.write(bill_fields(True), [
        bill("00020101", "010101002002", "挖一般土方", "m3", 80, 26.00, 2080.00),
        bill("00020102", "030411001001", "配管 SC20", "m", 356, 18.76, 6678.56, memo=MEMO_B5),
    ])
    segments[base + 3], _ = writer.write(coefficient_fields(), [
        {"LRH": "00010001", "MC": "安全文明施工费", "JSJC": "分部分项合计", "FL": 3,
         "HJ": 520.00, "HJ_RG": 150},
    ])
    segments[base + 5], _ = writer.write(UNPRICED_FIELDS, [
        {"LRH": "00020501", "MCGG": "电线", "GG": "BV-2.5", "LB": "主材", "DW": "m",
         "DJ": 2.1, "CGF": 0.05, "HJL": 1000, "HJ": 2150, "HJ_ZC": 2150},
    ])
    segments[base + 7], _ = writer.write(measure_fields(), [
        {"LRH": "00020701", "DEBH": "031301017", "DEBH_": "001", "MC": "脚手架搭拆",
         "JSJC": "人工费", "FL": 5, "HJ": 1200, "HJ_RG": 300},
    ])
    segments[base + 9], _ = writer.write(bill_fields(False), [])  # no records

    for n in range(17, 43):
        if n not in segments:
            segments[n], _ = writer.write(OTHER_FIELDS, [{"BH": str(n), "MC": "备用", "SL": 1.5}])
    check(segments[18] is not None and segments[31] is not None,
          "python-dbf wrote no memo file for the bill items")
    return [segments[n] for n in range(1, 43)]


def assemble(segments, separator_before):
    """The container: a header, then a 10-byte decimal length and the bytes of each Segment."""
    out = bytearray(b"VEREDO INTEROP FIXTURE / tables by python-dbf".ljust(126, b" "))
    check(len(out) == 126, "header is not 126 bytes")
    for n, image in enumerate(segments, start=1):
        if n == separator_before:
            out += b"0000000000" + b"9" * 93
        # Both spellings of a length: zero-padded and blank-padded.
        length = ("%010d" if n % 2 else "%10d") % len(image)
        out += length.encode("ascii") + image
    return bytes(out)


# ------------------------------------------------------------------------------------------
# Running the program
# ------------------------------------------------------------------------------------------

def run_check(cli, bin_dir, work):
    program_folder = os.path.join(work, "program")
    os.makedirs(os.path.join(program_folder, "生成的数据库"))
    os.makedirs(os.path.join(program_folder, "生成的分析表"))
    program = os.path.join(program_folder, "veredo-cli")
    shutil.copy2(cli, program)
    shutil.copytree(os.path.join(bin_dir, "data"), os.path.join(program_folder, "data"))

    bid = os.path.join(work, "bids", FILE_NAME)
    out = os.path.join(work, "result.mdb")
    env = dict(os.environ, QT_QPA_PLATFORM="offscreen")
    result = subprocess.run([program, "check", "--no-labour", "--tolerance", "0.3",
                             "--out", out, bid],
                            capture_output=True, env=env, timeout=600)
    stdout = result.stdout.decode("utf-8", "replace")
    stderr = result.stderr.decode("utf-8", "replace")
    if result.returncode != 0:
        raise Mismatch("veredo-cli check exited with %d\nstdout:\n%s\nstderr:\n%s"
                       % (result.returncode, stdout, stderr))
    check("未能写入数据库" not in stderr,
          "the import reported rejected statements:\n" + stderr)
    check("没有找到投标数据" not in stderr, "the import found no bid data:\n" + stderr)
    check(os.path.exists(out), "no CheckDatabase at " + out)
    return out, stdout


# ------------------------------------------------------------------------------------------
# Expected rows
# ------------------------------------------------------------------------------------------

def rows(db, sql):
    return [tuple(r) for r in db.execute(sql).fetchall()]


def expect_rows(db, what, sql, expected):
    got = rows(db, sql)
    expect_equal("%s: number of rows" % what, len(got), len(expected))
    for i, (g, e) in enumerate(zip(got, expected), start=1):
        expect_equal("%s, row %d" % (what, i), g, e)


def verify(db):
    counts = {
        "工程项目简介表": 1, "专业工程列表": 2, "总价汇总表": 2, "清单计价表": 12,
        "措施费表": 4, "主材表": 8, "工料机表": 0,
    }
    for table, n in counts.items():
        expect_equal("row count of " + table, rows(db, "select count(*) from " + table)[0][0], n)

    expect_rows(db, "工程项目简介表",
                "select 项目名称, 建设单位, 投标人, 编制日期, 建筑面积, 首层面积, 文件名称 "
                "from 工程项目简介表 order by rowid",
                [("滨河’花园3#楼", "城投’置业’", "华建集团", "20240315", 1234.5, 0.0, FILE_NAME)])

    # All twelve values of a unit project are texts, as the reader returned the cells.
    expect_rows(db, "专业工程列表",
                "select 名称编号, 工程名称, 类别, 自动计算未计价采保费, 未计价材料采保费率, "
                "合价小数保留位, 单价小数保留位, 管理费调整系数, 管理费费率, 规费费率, 利润率, "
                "规费调整系数, 文件名称 from 专业工程列表 order by rowid",
                [("0001", "土建工程", "建筑", "1", "2.50", "2", "2", "1.0000", "12.5000",
                  "3.2500", "7.0000", "1.0000", FILE_NAME),
                 ("0002", "安装工程", "安装", "0", "0", "2", "2", "1.1000", "10.0000",
                  "3.0000", "5.5000", "1.0000", FILE_NAME)])

    expect_rows(db, "总价汇总表",
                "select 表号, 类别, 专业工程, 分部分项清单合计, 措施清单一合计, 措施清单二合计, "
                "含税总计, 人工费总计, 材料费总计, 主材费总计, 设备费总计, 机械费总计, 管理费总计, "
                "规费总计, 利润总计, 税金总计, 其他总计, 文件名称 from 总价汇总表 order by rowid",
                [("1", "建筑", "土建工程", 12.5, 8650.4, 4518.72, 60123.45, 21000.0, 15000.1,
                  949.13, 0.0, 3200.0, 2100.5, 1500.0, 1300.0, 4960.18, 0.0, FILE_NAME),
                 ("2", "安装", "安装工程", 8758.56, 1200.0, 0.0, 11500.0, 3000.0, 2000.0,
                  2150.0, 0.0, 100.0, 300.0, 200.0, 250.0, 948.75, 1.5, FILE_NAME)])

    bill_columns = ("来源, 项目编码, 项目名称, 计量单位, 说明, 工程量, 单价, 人工费单价, 材料费单价, "
                    "主材费单价, 设备费单价, 机械费单价, 管理费单价, 规费单价, 利润单价, 合价, "
                    "人工费合价, 材料费合价, 主材费合价, 设备费合价, 机械费合价, 管理费合价, "
                    "规费合价, 利润合价, 类别, 文件名称")
    z = 0.0  # a blank numeric cell reads "0"
    memo_b1 = "场地找平±300mm以内  含弃土's 外运"
    memo_b3 = ("1.混凝土种类:商品混凝土  2.混凝土强度等级:C15  "
               "3.部位:基础垫层，本行较长，使这段说明跨过一个64字节的块")
    memo_b5 = "1.名称:镀锌钢管  2.规格:SC20"
    b1 = ("00010101", "010101001001", "平整场地", "m2", memo_b1, 500.0) + (z,) * 9 + (z,) * 9 \
        + UNIT1[1:2] + (LABEL1,)
    b2 = ("00010102", "010101002001", "挖一般土方", "m3", "", 1200.5,
          25.0, 12.5, 0.0, z, z, 8.2, 2.3, 1.0, 1.0,
          30012.5, 15006.25, 0.0, z, z, 9844.1, 2761.15, 1200.5, 1200.5, "建筑", LABEL1)
    b3 = ("00010103", "010501001002", "垫层 C15", "m3", memo_b3, 45.6,
          412.37, z, z, 300.5, z, z, z, z, z,
          18804.07, z, z, 13702.8, z, z, z, z, z, "建筑", LABEL1)
    b4 = ("00020101", "010101002002", "挖一般土方", "m3", "", 80.0, 26.0) + (z,) * 8 \
        + (2080.0,) + (z,) * 8 + ("安装", LABEL2)
    b5 = ("00020102", "030411001001", "配管 SC20", "m", memo_b5, 356.0, 18.76) + (z,) * 8 \
        + (6678.56,) + (z,) * 8 + ("安装", LABEL2)
    expect_rows(db, "清单计价表 bill items",
                "select %s from 清单计价表 where 项目编码 not like '系数项目%%' "
                "and 项目编码 not like '单列未计价材%%' order by rowid" % bill_columns,
                [b1, b2, b3, b4, b5])

    # Items charged by coefficient: numbered per unit project, 来源 from the bill items.
    expect_rows(db, "清单计价表 coefficient items",
                "select 来源, 项目编码, 项目名称, 计量单位, 说明, 工程量, 单价, 合价, 人工费合价, "
                "材料费合价, 机械费合价, 管理费合价, 规费合价, 利润合价, 主材费合价, 类别, 文件名称 "
                "from 清单计价表 where 项目编码 like '系数项目%' order by rowid",
                [("0001", "系数项目1", "安全文明施工费", "元", None, 1.0, 1680.35, 1680.35,
                  500.0, 400.0, 80.35, 300.0, 200.0, 200.0, None, "建筑", LABEL1),
                 ("0001", "系数项目2", "夜间施工增加费", "元", None, 1.0, 210.0, 210.0,
                  z, z, z, z, z, z, None, "建筑", LABEL1),
                 ("0002", "系数项目1", "安全文明施工费", "元", None, 1.0, 520.0, 520.0,
                  150.0, z, z, z, z, z, None, "安装", LABEL2)])

    # Unpriced materials as bill lines: unit price = HJ / HJL with 13 significant digits;
    # a quantity that reads 0 leaves the unit price unknown.
    expect_rows(db, "清单计价表 unpriced materials",
                "select 来源, 项目编码, 项目名称, 计量单位, 说明, 工程量, 单价, 合价, 主材费合价, "
                "设备费合价, 规费合价, 利润合价, 人工费合价, 类别, 文件名称 "
                "from 清单计价表 where 项目编码 like '单列未计价材%' order by rowid",
                [("0001", "单列未计价材1", "商品混凝土 C30", "m3", "主材", 4.0, 10.5, 42.0,
                  42.0, z, 0.5, z, None, "建筑", LABEL1),
                 ("0001", "单列未计价材2", "镀锌钢管 ", "m", "主材", 37.5, 24.19013333333, 907.13,
                  907.13, z, z, z, None, "建筑", LABEL1),
                 ("0001", "单列未计价材3", "止水钢板 -3×300", "m", "主材", z, None, 0.0,
                  z, z, z, z, None, "建筑", LABEL1),
                 ("0002", "单列未计价材1", "电线 BV-2.5", "m", "主材", 1000.0, 2.15, 2150.0,
                  2150.0, z, z, z, None, "安装", LABEL2)])

    measure_columns = ("来源, 项目编码, 项目名称, 计量单位, 说明, 工程量, 单价, 合价, 人工费合价, "
                       "材料费合价, 机械费合价, 管理费合价, 规费合价, 利润合价, 人工费单价, 设备费单价, "
                       "设备费合价, 类别, 文件名称")
    expect_rows(db, "措施费表",
                "select %s from 措施费表 order by rowid" % measure_columns,
                [("00010701", "011701001001", "综合脚手架", "元", "措施费1", 1.0, 8650.4, 8650.4,
                  3000.0, 4500.4, 400.0, 350.0, 200.0, 200.0, None, None, None, "建筑", LABEL1),
                 ("00010702", "011707002001", "夜间施工", "元", "措施费1", 1.0, z, z,
                  z, z, z, z, z, z, None, None, None, "建筑", LABEL1),
                 # The table has no DJ_SB / HJ_SB: those cells are empty and read as unknown.
                 ("00010901", "011702001001", "基础模板", "m2", "措施费2", 86.4, 52.3, 4518.72,
                  1728.0, 2185.92, 172.8, 259.2, 86.4, 86.4, 20.0, None, None, "建筑", LABEL1),
                 ("00020701", "031301017001", "脚手架搭拆", "元", "措施费1", 1.0, 1200.0, 1200.0,
                  300.0, z, z, z, z, z, None, None, None, "安装", LABEL2)])

    # Main materials of the bid, then the unpriced materials with 单价 = DJ + CGF and
    # 合价 = (DJ + CGF) × HJL.
    expect_rows(db, "主材表",
                "select 来源, 材料名称, 类别属性, 单位, 单价, 采保费, 损耗系数, 数量, 合价, 类别, 文件名称 "
                "from 主材表 order by rowid",
                [("00010001", "水泥’P.O 42.5", "材料", "t", 420.0, 8.4, 1.01, 35.5, 14910.0,
                  "建筑", LABEL1),
                 ("00020001", "PVC管’De110’", "主材", "", 35.8, z, 1.02, 120.0, 4296.0,
                  "安装", LABEL2),
                 ("00010002", "中砂", "材料", "m3", z, 0.0, 0.0, 5.0, 0.0, "建筑", LABEL1),
                 # Matches no unit project of the file: labelled with the file alone.
                 ("00090001", "钢筋HRB400", "主材", "t", 4100.5, 0.0, 0.0, 2.0, 8201.0,
                  "", FILE_NAME),
                 ("0001", "商品混凝土 C30", "主材", "m3", 10.25, None, None, 4.0, 41.0,
                  "建筑", LABEL1),
                 ("0001", "镀锌钢管 ", "主材", "m", 24.19, None, None, 37.5, 907.125,
                  "建筑", LABEL1),
                 ("0001", "止水钢板 -3×300", "主材", "m", 8.0, None, None, z, 0.0,
                  "建筑", LABEL1),
                 ("0002", "电线 BV-2.5", "主材", "m", 2.15, None, None, 1000.0, 2150.0,
                  "安装", LABEL2)])

    # The checks' counts in the catalogue: 平整场地 priced 0; 挖一般土方 at 25 and 26 in
    # the two unit projects; PVC管 without a unit; 中砂 with a blank price and a quantity;
    # 夜间施工 without a total.
    expect_rows(db, "目录表 错误数量",
                "select ID, 错误数量 from 目录表 where ID <= 7 order by ID",
                [(1, 1), (2, 2), (3, 0), (4, 1), (5, 1), (6, 0), (7, 1)])
    expect_equal("目录表 row 11",
                 rows(db, "select 检查项目 from 目录表 where ID = 11")[0][0],
                 "1、综合单价检查，忽略了0.3元内的差别，在设置中可以更改忽略值大小。")


def main():
    if len(sys.argv) != 3:
        print("usage: dbf_interop.py <veredo-cli> <build bin folder>", file=sys.stderr)
        return 2
    cli, bin_dir = sys.argv[1], sys.argv[2]
    with tempfile.TemporaryDirectory(prefix="veredo-interop-") as work:
        tables = os.path.join(work, "tables")
        os.makedirs(tables)
        os.makedirs(os.path.join(work, "bids"))
        try:
            segments = bid_segments(TableWriter(tables))
            bid_bytes = assemble(segments, separator_before=10)
            with open(os.path.join(work, "bids", FILE_NAME), "wb") as f:
                f.write(bid_bytes)
            database, summary = run_check(cli, bin_dir, work)
            db = sqlite3.connect(database)
            try:
                verify(db)
            finally:
                db.close()
        except Mismatch as e:
            print("dbf interop: MISMATCH: %s" % e, file=sys.stderr)
            return 1
    print("dbf interop: %d Segments (%d bytes) written with python-dbf %s, imported by veredo-cli;"
          % (len(segments), len(bid_bytes), ".".join(map(str, dbf.version))))
    print("all rows of the 7 import tables and the catalogue counts match.")
    print(summary.rstrip())
    return 0


if __name__ == "__main__":
    sys.exit(main())
