-- The empty CheckDatabase that every check run copies: the tables the import fills, the
-- catalogue of checks, the stored queries (views) the checks count and the report browser
-- shows, and the indexes that keep the checks fast.
BEGIN;

------------------------------------------------------------------------------------------
-- Import tables. Text columns TEXT, number columns REAL; 类别 and 文件名称 of the detail
-- tables are set by the finishing updates after each BidFile.
------------------------------------------------------------------------------------------

CREATE TABLE 工程项目简介表 (
    项目名称 TEXT, 建设单位 TEXT, 投标人 TEXT, 编制日期 TEXT,
    建筑面积 REAL, 首层面积 REAL,
    文件名称 TEXT
);

CREATE TABLE 专业工程列表 (
    名称编号 TEXT, 工程名称 TEXT, 类别 TEXT, 自动计算未计价采保费 TEXT, 未计价材料采保费率 TEXT,
    合价小数保留位 TEXT, 单价小数保留位 TEXT, 管理费调整系数 TEXT, 管理费费率 TEXT, 规费费率 TEXT,
    利润率 TEXT, 规费调整系数 TEXT,
    文件名称 TEXT
);

CREATE TABLE 总价汇总表 (
    表号 TEXT, 类别 TEXT, 专业工程 TEXT,
    分部分项清单合计 REAL, 措施清单一合计 REAL, 措施清单二合计 REAL, 含税总计 REAL,
    人工费总计 REAL, 材料费总计 REAL, 主材费总计 REAL, 设备费总计 REAL, 机械费总计 REAL,
    管理费总计 REAL, 规费总计 REAL, 利润总计 REAL, 税金总计 REAL, 其他总计 REAL,
    文件名称 TEXT
);

CREATE TABLE 清单计价表 (
    来源 TEXT, 项目编码 TEXT, 项目名称 TEXT, 计量单位 TEXT, 说明 TEXT,
    工程量 REAL, 单价 REAL,
    人工费单价 REAL, 材料费单价 REAL, 主材费单价 REAL, 设备费单价 REAL, 机械费单价 REAL,
    管理费单价 REAL, 规费单价 REAL, 利润单价 REAL,
    合价 REAL,
    人工费合价 REAL, 材料费合价 REAL, 主材费合价 REAL, 设备费合价 REAL, 机械费合价 REAL,
    管理费合价 REAL, 规费合价 REAL, 利润合价 REAL,
    类别 TEXT, 文件名称 TEXT
);

CREATE TABLE 措施费表 (
    来源 TEXT, 项目编码 TEXT, 项目名称 TEXT, 计量单位 TEXT, 说明 TEXT,
    工程量 REAL, 单价 REAL,
    人工费单价 REAL, 材料费单价 REAL, 主材费单价 REAL, 设备费单价 REAL, 机械费单价 REAL,
    管理费单价 REAL, 规费单价 REAL, 利润单价 REAL,
    合价 REAL,
    人工费合价 REAL, 材料费合价 REAL, 主材费合价 REAL, 设备费合价 REAL, 机械费合价 REAL,
    管理费合价 REAL, 规费合价 REAL, 利润合价 REAL,
    类别 TEXT, 文件名称 TEXT
);

-- 名称键 and 单位键 are 材料名称 and 单位 with full-width letters, digits and signs and the
-- ideographic space folded to their half-width forms (NULL as ''), written by the import:
-- material names typed by different estimators differ in this way, so the checks compare
-- materials by these keys.
CREATE TABLE 主材表 (
    来源 TEXT, 材料名称 TEXT, 类别属性 TEXT, 单位 TEXT,
    单价 REAL, 采保费 REAL, 损耗系数 REAL, 数量 REAL, 合价 REAL,
    类别 TEXT, 文件名称 TEXT,
    名称键 TEXT, 单位键 TEXT
);

CREATE TABLE 工料机表 (
    来源 TEXT, 材料名称 TEXT, 类别属性 TEXT, 单位 TEXT,
    定额单价 REAL, 单价 REAL, 数量 REAL,
    类别 TEXT, 文件名称 TEXT
);

------------------------------------------------------------------------------------------
-- Catalogue. Rows 1 to 7 are the checks (错误数量 is written after every run), 8 to 10 the
-- listing reports, 11 to 13 notes (the import rewrites note 11 with the run's tolerance),
-- 14 to 18 the analyses across bids (错误数量 written after every run).
------------------------------------------------------------------------------------------

CREATE TABLE 目录表 (
    ID INTEGER PRIMARY KEY,
    检查项目 TEXT,
    报表位置 TEXT,
    错误数量 INTEGER,
    说明 TEXT
);

INSERT INTO 目录表 (ID, 检查项目, 报表位置, 错误数量, 说明) VALUES
(1, '综合单价为0', '综合单价检查', 0,
 '综合单价为0或没有填写的清单项目。按系数计取的项目和单列的未计价材料不在此列（后者的单价在主材设备检查中核对）。'),
(2, '综合单价不一致（一）', '综合单价检查', 0,
 '同一投标文件里项目名称、计量单位和说明都相同的清单项目，在不同位置报了不同的综合单价。同一组的各行排在一起。'),
(3, '综合单价不一致（二）', '综合单价检查', 0,
 '同一投标文件里项目名称和计量单位相同、说明不同的清单项目报了不同的综合单价，补充检查（一）按说明分组时看不到的差别。'),
(4, '主材单位为空', '主材设备检查', 0,
 '主材表中没有填写单位的主材和设备，无法核对其数量和单价。'),
(5, '主材单价为0', '主材设备检查', 0,
 '有数量而单价为0或没有填写的主材和设备。'),
(6, '主材单价不一致', '主材设备检查', 0,
 '同一投标文件里材料名称和单位相同（全角与半角的字母、数字和符号视为相同）的主材、设备，在不同单位工程中报了不同的单价。同一组的各行排在一起。'),
(7, '措施费为0', '措施费检查', 0,
 '合价为0或没有填写的措施项目，请核实是否漏报。'),
(8, '工料机价格对比', '工料机表', NULL,
 '各投标文件的人工、材料、机械单价并列对比（同一资源在一个文件中按数量加权平均），并给出与各家平均单价的偏差百分比。没有分析工料机时此表为空。'),
(9, '主材设备价格对比', '主材设备表', NULL,
 '各投标文件的主材、设备单价并列对比，并给出各家报价中的最低价和最高价。'),
(10, '总价对比', '总价明细表、总价表', NULL,
 '各单位工程的费用汇总，各投标文件的总价、报价排名和与平均报价的偏差百分比，以及最低、最高和平均报价。'),
(11, '1、综合单价检查，忽略了0元内的差别，在设置中可以更改忽略值大小。', NULL, NULL, NULL),
(12, '2、价格只在同一投标文件内比较：同一项目在同一文件的不同位置报价不同才算不一致，不同投标人之间的报价差别不算错误。', NULL, NULL, NULL),
(13, '3、检查表中同一组的各行排在一起，相邻的组用不同颜色区分；“文件名称”列为“投标文件\单位工程”。', NULL, NULL, NULL),
(14, '计算错误', '计算检查', 0,
 '合价与单价×工程量之差超出两者保留小数位所允许的舍入误差的清单项目和措施项目（每个单位工程、项目编码一条），以及分部分项清单项目合价之和与总价汇总表的分部分项清单合计不符的单位工程。'),
(15, '与多数投标人不同', '横向对比', 0,
 '三家及以上投标时，同一单位工程、同一项目编码的清单项目与多数投标人比较：缺项、增项、工程量与多数不同、项目名称或计量单位与多数不同。'),
(16, '单价偏离均价', '横向对比', 0,
 '至少三家报了非零单价的清单项目中，单价与其他各家平均单价的偏差超过设置的百分比（默认30%）的报价。'),
(17, '报价雷同', '雷同分析', 0,
 '两两比较投标文件，下列迹象之一即列出，说明中写明依据和数值：只有少数几家相同的单价占共同清单项目的比例达到设置的百分比（默认30%）；单价成固定比例（比例报价）；相对各项中位价的偏差同步（偏差同步）；两处及以上相同的异常（同为0价、同样缺项增项、相同的计算错误等）。所有投标文件对都列出，罕见相同单价比例高的在前；四家及以上投标时下方列出总价筛查。'),
(18, '规费费率与多数不同', '横向对比', 0,
 '三家及以上投标时，同一单位工程的规费费率与多数投标人不同。');

-- The checks and listings first, then the analyses across bids, then the notes.
CREATE VIEW 目录表查询 AS
SELECT ID, 检查项目, 报表位置, 错误数量, 说明 FROM 目录表
ORDER BY CASE WHEN ID BETWEEN 11 AND 13 THEN 1 ELSE 0 END, ID;

------------------------------------------------------------------------------------------
-- Helper views. 文件名称 of a detail row is "BidFile\unit project" (or the BidFile's name
-- alone for a row that matched no unit project); 投标文件 is the BidFile part. A row without
-- 文件名称 belongs to no known BidFile yet and is not checked. Group keys read NULL as the
-- empty text, as the report browser does.
------------------------------------------------------------------------------------------

-- Bill items that carry a unit price of their own: not the items charged by coefficient and
-- not the separately listed unpriced materials (those are checked as main materials).
CREATE VIEW 计价清单项目 AS
SELECT rowid AS 行号,
       CASE WHEN instr(文件名称, '\') > 0 THEN substr(文件名称, 1, instr(文件名称, '\') - 1)
            ELSE coalesce(文件名称, '') END AS 投标文件,
       coalesce(项目名称, '') AS 名称键,
       coalesce(说明, '') AS 说明键,
       coalesce(计量单位, '') AS 单位键,
       *
FROM 清单计价表
WHERE 文件名称 IS NOT NULL
  AND substr(coalesce(项目编码, ''), 1, 4) <> '系数项目'
  AND substr(coalesce(项目编码, ''), 1, 6) <> '单列未计价材';

-- Main materials with their group keys: the half-width name and unit the import wrote. A row
-- written without them (by anything but the import) groups by its name and unit as written.
CREATE VIEW 主材明细 AS
SELECT rowid AS 行号,
       CASE WHEN instr(文件名称, '\') > 0 THEN substr(文件名称, 1, instr(文件名称, '\') - 1)
            ELSE coalesce(文件名称, '') END AS 投标文件,
       coalesce(名称键, 材料名称, '') AS 名称键,
       coalesce(单位键, 单位, '') AS 单位键,
       来源, 材料名称, 类别属性, 单位, 单价, 采保费, 损耗系数, 数量, 合价, 类别, 文件名称
FROM 主材表
WHERE 文件名称 IS NOT NULL;

-- The checks group the rows of each BidFile by their keys; these indexes hold the rows in
-- that order with the price, so a check reads one index instead of sorting the table. The
-- import labels a BidFile's rows before they reach these tables, so every row enters once.
CREATE INDEX 清单计价表_分组 ON 清单计价表 (
    (CASE WHEN instr(文件名称, '\') > 0 THEN substr(文件名称, 1, instr(文件名称, '\') - 1)
          ELSE coalesce(文件名称, '') END),
    coalesce(项目名称, ''), coalesce(说明, ''), coalesce(计量单位, ''), 单价, 项目编码)
    WHERE 文件名称 IS NOT NULL;
CREATE INDEX 主材表_分组 ON 主材表 (
    (CASE WHEN instr(文件名称, '\') > 0 THEN substr(文件名称, 1, instr(文件名称, '\') - 1)
          ELSE coalesce(文件名称, '') END),
    coalesce(名称键, 材料名称, ''), coalesce(单位键, 单位, ''), 单价)
    WHERE 文件名称 IS NOT NULL;

------------------------------------------------------------------------------------------
-- Tab 综合单价检查: 1 文件名称, 2 项目编码, 3 类别, 4 项目名称, 5 说明, 6 计量单位,
-- 7 单价, 8 检查结果, 9 工程量, 10 合价, 11-17 the parts of the unit price.
------------------------------------------------------------------------------------------

CREATE VIEW 综合单价为0查询 AS
SELECT 文件名称, 项目编码, 类别, 项目名称, 说明, 计量单位, 单价,
       '单价为0' AS 检查结果,
       工程量, 合价, 人工费单价, 材料费单价, 主材费单价, 设备费单价, 机械费单价, 管理费单价, 利润单价
FROM 计价清单项目
WHERE 单价 = 0 OR 单价 IS NULL
ORDER BY 投标文件, 名称键, 单位键, 说明键, 文件名称, 行号;

-- Groups of one BidFile with the same name, description and unit but more than one price.
CREATE VIEW 综合单价不一致一查询 AS
SELECT 文件名称, 项目编码, 类别, 项目名称, 说明, 计量单位, 单价,
       '单价不一致/按项目名称、单位、说明分组' AS 检查结果,
       工程量, 合价, 人工费单价, 材料费单价, 主材费单价, 设备费单价, 机械费单价, 管理费单价, 利润单价
FROM 计价清单项目
WHERE 单价 IS NOT NULL
  AND (投标文件, 名称键, 说明键, 单位键) IN (
      SELECT 投标文件, 名称键, 说明键, 单位键
      FROM 计价清单项目
      WHERE 单价 IS NOT NULL
      GROUP BY 投标文件, 名称键, 说明键, 单位键
      HAVING min(单价) < max(单价))
ORDER BY 投标文件, 名称键, 说明键, 单位键, 文件名称, 单价, 行号;

-- Groups of one BidFile with the same name and unit, more than one description and more than
-- one price: what the grouping by description cannot see.
CREATE VIEW 综合单价不一致二查询 AS
SELECT 文件名称, 项目编码, 类别, 项目名称, 说明, 计量单位, 单价,
       '单价不一致/按项目名称、单位分组' AS 检查结果,
       工程量, 合价, 人工费单价, 材料费单价, 主材费单价, 设备费单价, 机械费单价, 管理费单价, 利润单价
FROM 计价清单项目
WHERE 单价 IS NOT NULL
  AND (投标文件, 名称键, 单位键) IN (
      SELECT 投标文件, 名称键, 单位键
      FROM 计价清单项目
      WHERE 单价 IS NOT NULL
      GROUP BY 投标文件, 名称键, 单位键
      HAVING min(单价) < max(单价) AND min(说明键) < max(说明键))
ORDER BY 投标文件, 名称键, 单位键, 说明键, 文件名称, 单价, 行号;

------------------------------------------------------------------------------------------
-- Tab 主材设备检查: 1 文件名称, 2 类别, 3 类别属性, 4 来源, 5 材料名称, 6 单位, 7 单价,
-- 8 数量, 9 检查结果, 10 合价, 11 采保费, 12 损耗系数.
------------------------------------------------------------------------------------------

CREATE VIEW 主材表单位为空查询 AS
SELECT 文件名称, 类别, 类别属性, 来源, 材料名称, 单位, 单价, 数量,
       '单位为空' AS 检查结果,
       合价, 采保费, 损耗系数
FROM 主材明细
WHERE trim(单位键, ' 　') = ''
ORDER BY 投标文件, 名称键, 单位键, 文件名称, 行号;

CREATE VIEW 主材表单价为0查询 AS
SELECT 文件名称, 类别, 类别属性, 来源, 材料名称, 单位, 单价, 数量,
       '单价为0' AS 检查结果,
       合价, 采保费, 损耗系数
FROM 主材明细
WHERE (单价 = 0 OR 单价 IS NULL) AND coalesce(数量, 0) <> 0
ORDER BY 投标文件, 名称键, 单位键, 文件名称, 行号;

-- Groups of one BidFile with the same material name and unit (in their half-width forms) but
-- more than one price. The rows show the name and unit as written; the rows of a group follow
-- one another.
CREATE VIEW 主材表单价不一致查询 AS
SELECT 文件名称, 类别, 类别属性, 来源, 材料名称, 单位, 单价, 数量,
       '单价不一致/按材料名称、单位分组' AS 检查结果,
       合价, 采保费, 损耗系数
FROM 主材明细
WHERE 单价 IS NOT NULL
  AND (投标文件, 名称键, 单位键) IN (
      SELECT 投标文件, 名称键, 单位键
      FROM 主材明细
      WHERE 单价 IS NOT NULL
      GROUP BY 投标文件, 名称键, 单位键
      HAVING min(单价) < max(单价))
ORDER BY 投标文件, 名称键, 单位键, 文件名称, 单价, 行号;

------------------------------------------------------------------------------------------
-- Tab 措施费检查: 1 文件名称, 2 项目编码, 3 类别, 4 项目名称, 5 说明, 6 计量单位, 7 单价,
-- 8 检查结果, 9 合价, 10 工程量, 11-16 the parts of the total.
------------------------------------------------------------------------------------------

CREATE VIEW 措施费为0查询 AS
SELECT 文件名称, 项目编码, 类别, 项目名称, 说明, 计量单位, 单价,
       '措施费为0' AS 检查结果,
       合价, 工程量, 人工费合价, 材料费合价, 机械费合价, 管理费合价, 规费合价, 利润合价
FROM 措施费表
WHERE 文件名称 IS NOT NULL AND (合价 = 0 OR 合价 IS NULL)
ORDER BY CASE WHEN instr(文件名称, '\') > 0 THEN substr(文件名称, 1, instr(文件名称, '\') - 1)
              ELSE coalesce(文件名称, '') END,
         文件名称, rowid;

------------------------------------------------------------------------------------------
-- Price mirrors: one row per BidFile and resource, the same resource of every bidder
-- together. A resource listed in several unit projects of one BidFile is priced by its
-- quantity-weighted mean.
------------------------------------------------------------------------------------------

-- Tab 工料机表: 1 文件名称, 2 类别属性, 3 材料名称, 4 单位, 5 定额单价, 6 单价, 7 数量,
-- 8 合价, 9 与均价偏差百分比 (the BidFile's price against the mean of all BidFiles, in %).
CREATE VIEW 工料机表查询 AS
WITH 明细 AS (
    SELECT CASE WHEN instr(文件名称, '\') > 0 THEN substr(文件名称, 1, instr(文件名称, '\') - 1)
                ELSE coalesce(文件名称, '') END AS 投标文件,
           coalesce(类别属性, '') AS 类别属性, coalesce(材料名称, '') AS 材料名称,
           coalesce(单位, '') AS 单位, 定额单价, 单价, 数量,
           CASE WHEN 单价 IS NOT NULL THEN 数量 END AS 计价数量
    FROM 工料机表
    WHERE 文件名称 IS NOT NULL
), 每家 AS (
    SELECT 投标文件, 类别属性, 材料名称, 单位,
           avg(定额单价) AS 定额单价,
           CASE WHEN total(计价数量) <> 0 THEN total(单价 * 数量) / total(计价数量)
                ELSE avg(单价) END AS 单价,
           total(数量) AS 数量,
           total(单价 * 数量) AS 合价
    FROM 明细
    GROUP BY 投标文件, 类别属性, 材料名称, 单位
)
SELECT CASE WHEN 投标文件 = '' THEN '（未标明文件）' ELSE 投标文件 END AS 文件名称,
       类别属性, 材料名称, 单位, 定额单价, 单价, 数量, 合价,
       CASE WHEN avg(单价) OVER 同一资源 <> 0
            THEN round((单价 / avg(单价) OVER 同一资源 - 1) * 100, 2) END AS 与均价偏差百分比
FROM 每家
WINDOW 同一资源 AS (PARTITION BY 类别属性, 材料名称, 单位)
ORDER BY 类别属性, 材料名称, 单位, 投标文件;

-- Tab 主材设备表: 1 文件名称, 2 类别属性, 3 材料名称, 4 单位, 5 单价, 6 数量, 7 合价,
-- 8 最低价, 9 最高价 (of that material among all BidFiles).
CREATE VIEW 主材设备表查询 AS
WITH 每家 AS (
    SELECT 投标文件, coalesce(类别属性, '') AS 类别属性, coalesce(材料名称, '') AS 材料名称,
           coalesce(单位, '') AS 单位,
           CASE WHEN total(CASE WHEN 单价 IS NOT NULL THEN 数量 END) <> 0
                THEN total(单价 * 数量) / total(CASE WHEN 单价 IS NOT NULL THEN 数量 END)
                ELSE avg(单价) END AS 单价,
           total(数量) AS 数量,
           total(合价) AS 合价
    FROM 主材明细
    GROUP BY 投标文件, coalesce(类别属性, ''), coalesce(材料名称, ''), coalesce(单位, '')
)
SELECT CASE WHEN 投标文件 = '' THEN '（未标明文件）' ELSE 投标文件 END AS 文件名称,
       类别属性, 材料名称, 单位, 单价, 数量, 合价,
       min(单价) OVER 同一材料 AS 最低价,
       max(单价) OVER 同一材料 AS 最高价
FROM 每家
WINDOW 同一材料 AS (PARTITION BY 类别属性, 材料名称, 单位)
ORDER BY 类别属性, 材料名称, 单位, 投标文件;

------------------------------------------------------------------------------------------
-- Totals.
------------------------------------------------------------------------------------------

-- Tab 总价明细表: 1 文件名称, 2 表号, 3 专业工程, 4-17 the fourteen amounts, in import order.
CREATE VIEW 总价明细表查询 AS
SELECT 文件名称, 表号, 专业工程,
       分部分项清单合计, 措施清单一合计, 措施清单二合计, 含税总计, 人工费总计, 材料费总计,
       主材费总计, 设备费总计, 机械费总计, 管理费总计, 规费总计, 利润总计, 税金总计, 其他总计
FROM 总价汇总表
ORDER BY rowid;

-- Tab 总价表: one row per BidFile in import order: 1 投标文件, 2 含税总计, 3-7 the main
-- amounts, 8 报价排名 (1 = lowest), 9 与均价偏差百分比, 10-17 the cost parts.
CREATE VIEW 总价表查询 AS
WITH 每家 AS (
    SELECT coalesce(文件名称, '') AS 投标文件, min(rowid) AS 次序,
           total(含税总计) AS 含税总计, total(分部分项清单合计) AS 分部分项清单合计,
           total(措施清单一合计) AS 措施清单一合计, total(措施清单二合计) AS 措施清单二合计,
           total(规费总计) AS 规费总计, total(税金总计) AS 税金总计,
           total(人工费总计) AS 人工费总计, total(材料费总计) AS 材料费总计,
           total(主材费总计) AS 主材费总计, total(设备费总计) AS 设备费总计,
           total(机械费总计) AS 机械费总计, total(管理费总计) AS 管理费总计,
           total(利润总计) AS 利润总计, total(其他总计) AS 其他总计
    FROM 总价汇总表
    GROUP BY coalesce(文件名称, '')
)
SELECT 投标文件, 含税总计, 分部分项清单合计, 措施清单一合计, 措施清单二合计, 规费总计, 税金总计,
       rank() OVER (ORDER BY 含税总计) AS 报价排名,
       CASE WHEN avg(含税总计) OVER () <> 0
            THEN round((含税总计 / avg(含税总计) OVER () - 1) * 100, 2) END AS 与均价偏差百分比,
       人工费总计, 材料费总计, 主材费总计, 设备费总计, 机械费总计, 管理费总计, 利润总计, 其他总计
FROM 每家
ORDER BY 次序;

-- Below the bids: the lowest, highest and mean (to the cent) of every column over all
-- BidFiles; the deviation column compares each of them with the exact mean.
CREATE VIEW 总价表查询合计查询 AS
WITH 各家 AS (SELECT * FROM 总价表查询),
统计 AS (
    SELECT 1 AS 次序, '最低报价' AS 投标文件,
           min(含税总计) AS 含税总计, min(分部分项清单合计) AS 分部分项清单合计,
           min(措施清单一合计) AS 措施清单一合计, min(措施清单二合计) AS 措施清单二合计,
           min(规费总计) AS 规费总计, min(税金总计) AS 税金总计,
           min(人工费总计) AS 人工费总计, min(材料费总计) AS 材料费总计, min(主材费总计) AS 主材费总计,
           min(设备费总计) AS 设备费总计, min(机械费总计) AS 机械费总计, min(管理费总计) AS 管理费总计,
           min(利润总计) AS 利润总计, min(其他总计) AS 其他总计
    FROM 各家 HAVING count(*) > 0
    UNION ALL
    SELECT 2, '最高报价',
           max(含税总计), max(分部分项清单合计), max(措施清单一合计), max(措施清单二合计),
           max(规费总计), max(税金总计), max(人工费总计), max(材料费总计), max(主材费总计),
           max(设备费总计), max(机械费总计), max(管理费总计), max(利润总计), max(其他总计)
    FROM 各家 HAVING count(*) > 0
    UNION ALL
    SELECT 3, '平均报价',
           round(avg(含税总计), 2), round(avg(分部分项清单合计), 2), round(avg(措施清单一合计), 2),
           round(avg(措施清单二合计), 2), round(avg(规费总计), 2), round(avg(税金总计), 2),
           round(avg(人工费总计), 2), round(avg(材料费总计), 2), round(avg(主材费总计), 2),
           round(avg(设备费总计), 2), round(avg(机械费总计), 2), round(avg(管理费总计), 2),
           round(avg(利润总计), 2), round(avg(其他总计), 2)
    FROM 各家 HAVING count(*) > 0
), 均价 AS (SELECT avg(含税总计) AS 平均 FROM 各家)
SELECT 投标文件, 含税总计, 分部分项清单合计, 措施清单一合计, 措施清单二合计, 规费总计, 税金总计,
       NULL AS 报价排名,
       CASE WHEN 均价.平均 <> 0 THEN round((含税总计 / 均价.平均 - 1) * 100, 2) END AS 与均价偏差百分比,
       人工费总计, 材料费总计, 主材费总计, 设备费总计, 机械费总计, 管理费总计, 利润总计, 其他总计
FROM 统计, 均价
ORDER BY 次序;

------------------------------------------------------------------------------------------
-- Analyses across bids, written by the check run after the seven checks (one row per
-- finding; see the catalogue rows 14 to 18). 投标文件 is the BidFile, 单位工程 the unit
-- project; 次序 is the order the analysis wrote the rows in.
------------------------------------------------------------------------------------------

-- Arithmetic: 检查结果 '计算错误' (an item or measure code of a unit project whose 合价 is not
-- 单价 × 工程量 within the rounding of its decimals; 工程量, 合价, 计算合价 and 差额 summed over
-- the rows that are off, 单价 of the first of them) or '分部分项合计不符' (a unit project whose
-- items' 合价 do not add up to its 分部分项清单合计: 合价 is that total, 计算合价 the sum).
CREATE TABLE 计算检查结果 (
    投标文件 TEXT, 单位工程 TEXT, 文件名称 TEXT, 项目编码 TEXT, 项目名称 TEXT, 计量单位 TEXT,
    工程量 REAL, 单价 REAL, 合价 REAL, 检查结果 TEXT, 计算合价 REAL, 差额 REAL, 允许误差 REAL,
    次序 INTEGER
);

-- The bills against the majority ('缺项', '增项', '工程量与多数不同', '名称或单位与多数不同';
-- 分析 2), unbalanced prices ('单价偏离均价'; 分析 3) and fee rates ('规费费率与多数不同';
-- 分析 5, 项目编码 '' and 项目名称 '规费费率', the rates in 工程量 and 多数工程量 when they are
-- numbers). 说明 says the finding in words.
CREATE TABLE 横向对比结果 (
    单位工程 TEXT, 项目编码 TEXT, 项目名称 TEXT, 计量单位 TEXT, 投标文件 TEXT,
    工程量 REAL, 多数工程量 REAL, 单价 REAL, 平均单价 REAL, 偏差百分比 REAL,
    检查结果 TEXT, 说明 TEXT, 分析 INTEGER, 次序 INTEGER
);

-- Every pair of bids: the codes both price (non-zero), how many of them at the same price to
-- the cent, that share in % (NULL without common codes), the codes where both carry the same
-- finding with the same values, and '报价雷同' when the pair is a finding ('' otherwise); then
-- the evidence of the collusion rules (the analyses' findings.h describes each column).
CREATE TABLE 雷同分析结果 (
    投标文件一 TEXT, 投标文件二 TEXT, 共同项数 INTEGER, 相同单价项数 INTEGER, 相同单价比例 REAL,
    相同错误数 INTEGER, 检查结果 TEXT, 相同错误 TEXT, 次序 INTEGER,
    罕见相同项数 INTEGER, 罕见相同比例 REAL, 比例报价 REAL, 比例离散 REAL, 偏差同步 REAL,
    偏差同步项数 INTEGER, 相同异常数 INTEGER, 说明 TEXT
);

-- The screens of the whole tender on the bids' totals (at least 4 bids): 变异系数, 相对距离,
-- 偏度, 峰度 and 等差报价 ('等差报价' in 检查结果 when flagged, its bids in 相关投标).
CREATE TABLE 总价筛查结果 (
    筛查项目 TEXT, 数值 REAL, 检查结果 TEXT, 相关投标 TEXT, 说明 TEXT, 次序 INTEGER
);

-- Tab 计算检查: 1 文件名称, 2 项目编码, 3 项目名称, 4 计量单位, 5 工程量, 6 单价, 7 合价,
-- 8 检查结果, 9 计算合价, 10 差额, 11 允许误差.
CREATE VIEW 计算检查查询 AS
SELECT 文件名称, 项目编码, 项目名称, 计量单位, 工程量, 单价, 合价, 检查结果, 计算合价, 差额, 允许误差
FROM 计算检查结果
ORDER BY 投标文件, 单位工程, 次序;

-- Tab 横向对比: the rows of one unit project and code together. A fee-rate row (分析 5) shows
-- its rates in 规费费率 and 多数费率 and leaves the quantity columns empty.
CREATE VIEW 横向对比查询 AS
SELECT 单位工程, 项目编码, 项目名称, 计量单位, 投标文件,
       CASE WHEN 分析 = 5 THEN NULL ELSE 工程量 END AS 工程量,
       CASE WHEN 分析 = 5 THEN NULL ELSE 多数工程量 END AS 多数工程量,
       单价, 平均单价, 偏差百分比, 检查结果, 说明,
       CASE WHEN 分析 = 5 THEN 工程量 END AS 规费费率,
       CASE WHEN 分析 = 5 THEN 多数工程量 END AS 多数费率
FROM 横向对比结果
ORDER BY 单位工程, 项目编码, 分析, 次序;

-- Tab 雷同分析: every pair, the highest share of rare identical prices first.
CREATE VIEW 雷同分析查询 AS
SELECT 投标文件一, 投标文件二, 共同项数, 相同单价项数, 相同单价比例, 相同错误数, 检查结果, 相同错误,
       比例报价, 偏差同步, 罕见相同比例, 说明, 罕见相同项数, 相同异常数, 偏差同步项数, 比例离散
FROM 雷同分析结果
ORDER BY 罕见相同比例 DESC, 相同异常数 DESC, 次序;

-- Below the pairs: the screens of the totals, 筛查项目 under 投标文件一, the figure (4 decimals)
-- under 投标文件二, the bids of an 等差报价 run under 相同错误, the meaning under 说明. The
-- columns carry the pairs' names, so the tab's columns are named alike whichever query names
-- them.
CREATE VIEW 总价筛查查询 AS
SELECT 筛查项目 AS 投标文件一,
       CASE WHEN 数值 IS NULL THEN '' ELSE printf('%.4f', 数值) END AS 投标文件二,
       NULL AS 共同项数, NULL AS 相同单价项数, NULL AS 相同单价比例, NULL AS 相同错误数,
       检查结果, 相关投标 AS 相同错误, NULL AS 比例报价, NULL AS 偏差同步, NULL AS 罕见相同比例,
       说明, NULL AS 罕见相同项数, NULL AS 相同异常数, NULL AS 偏差同步项数, NULL AS 比例离散
FROM 总价筛查结果
ORDER BY 次序;

COMMIT;
