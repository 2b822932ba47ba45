-- The empty database a report is saved into: one table per report tab, named after the tab,
-- with the tab's column titles as columns (text columns TEXT, number columns REAL), and the
-- report queries under their usual names, so that a saved report opens again like a
-- CheckDatabase. The first query of a tab returns the tab's rows in the order they were
-- saved; the other queries of that tab return no rows with the same columns.
BEGIN;

CREATE TABLE 目录表 (
    ID REAL, 检查项目 TEXT, 报表位置 TEXT, 错误数量 REAL, 说明 TEXT
);

CREATE TABLE 综合单价检查表 (
    文件名称 TEXT, 项目编码 TEXT, 类别 TEXT, 项目名称 TEXT, 说明 TEXT, 计量单位 TEXT,
    单价 REAL, 检查结果 TEXT, 工程量 REAL, 合价 REAL,
    人工费单价 REAL, 材料费单价 REAL, 主材费单价 REAL, 设备费单价 REAL, 机械费单价 REAL,
    管理费单价 REAL, 利润单价 REAL
);

CREATE TABLE 主材设备检查表 (
    文件名称 TEXT, 类别 TEXT, 类别属性 TEXT, 来源 TEXT, 材料名称 TEXT, 单位 TEXT,
    单价 REAL, 数量 REAL, 检查结果 TEXT, 合价 REAL, 采保费 REAL, 损耗系数 REAL
);

CREATE TABLE 措施费检查表 (
    文件名称 TEXT, 项目编码 TEXT, 类别 TEXT, 项目名称 TEXT, 说明 TEXT, 计量单位 TEXT,
    单价 REAL, 检查结果 TEXT, 合价 REAL, 工程量 REAL,
    人工费合价 REAL, 材料费合价 REAL, 机械费合价 REAL, 管理费合价 REAL, 规费合价 REAL, 利润合价 REAL
);

CREATE TABLE 工料机表 (
    文件名称 TEXT, 类别属性 TEXT, 材料名称 TEXT, 单位 TEXT,
    定额单价 REAL, 单价 REAL, 数量 REAL, 合价 REAL, 与均价偏差百分比 REAL
);

CREATE TABLE 主材设备表 (
    文件名称 TEXT, 类别属性 TEXT, 材料名称 TEXT, 单位 TEXT,
    单价 REAL, 数量 REAL, 合价 REAL, 最低价 REAL, 最高价 REAL
);

CREATE TABLE 总价明细表 (
    文件名称 TEXT, 表号 TEXT, 专业工程 TEXT,
    分部分项清单合计 REAL, 措施清单一合计 REAL, 措施清单二合计 REAL, 含税总计 REAL,
    人工费总计 REAL, 材料费总计 REAL, 主材费总计 REAL, 设备费总计 REAL, 机械费总计 REAL,
    管理费总计 REAL, 规费总计 REAL, 利润总计 REAL, 税金总计 REAL, 其他总计 REAL
);

CREATE TABLE 总价表 (
    投标文件 TEXT, 含税总计 REAL, 分部分项清单合计 REAL, 措施清单一合计 REAL, 措施清单二合计 REAL,
    规费总计 REAL, 税金总计 REAL, 报价排名 REAL, 与均价偏差百分比 REAL,
    人工费总计 REAL, 材料费总计 REAL, 主材费总计 REAL, 设备费总计 REAL, 机械费总计 REAL,
    管理费总计 REAL, 利润总计 REAL, 其他总计 REAL
);

CREATE TABLE 计算检查表 (
    文件名称 TEXT, 项目编码 TEXT, 项目名称 TEXT, 计量单位 TEXT,
    工程量 REAL, 单价 REAL, 合价 REAL, 检查结果 TEXT, 计算合价 REAL, 差额 REAL, 允许误差 REAL
);

CREATE TABLE 横向对比表 (
    单位工程 TEXT, 项目编码 TEXT, 项目名称 TEXT, 计量单位 TEXT, 投标文件 TEXT,
    工程量 REAL, 多数工程量 REAL, 单价 REAL, 平均单价 REAL, 偏差百分比 REAL,
    检查结果 TEXT, 说明 TEXT, 规费费率 REAL, 多数费率 REAL
);

CREATE TABLE 雷同分析表 (
    投标文件一 TEXT, 投标文件二 TEXT, 共同项数 REAL, 相同单价项数 REAL, 相同单价比例 REAL,
    相同错误数 REAL, 检查结果 TEXT, 相同错误 TEXT, 比例报价 REAL, 偏差同步 REAL, 罕见相同比例 REAL,
    说明 TEXT, 罕见相同项数 REAL, 相同异常数 REAL, 偏差同步项数 REAL, 比例离散 REAL
);

-- Tab 目录
CREATE VIEW 目录表查询 AS SELECT * FROM 目录表 ORDER BY rowid;

-- Tab 综合单价检查
CREATE VIEW 综合单价为0查询 AS SELECT * FROM 综合单价检查表 ORDER BY rowid;
CREATE VIEW 综合单价不一致一查询 AS SELECT * FROM 综合单价检查表 WHERE 0;
CREATE VIEW 综合单价不一致二查询 AS SELECT * FROM 综合单价检查表 WHERE 0;

-- Tab 主材设备检查
CREATE VIEW 主材表单位为空查询 AS SELECT * FROM 主材设备检查表 ORDER BY rowid;
CREATE VIEW 主材表单价为0查询 AS SELECT * FROM 主材设备检查表 WHERE 0;
CREATE VIEW 主材表单价不一致查询 AS SELECT * FROM 主材设备检查表 WHERE 0;

-- Tab 措施费检查
CREATE VIEW 措施费为0查询 AS SELECT * FROM 措施费检查表 ORDER BY rowid;

-- Tabs 工料机表, 主材设备表, 总价明细表, 总价表
CREATE VIEW 工料机表查询 AS SELECT * FROM 工料机表 ORDER BY rowid;
CREATE VIEW 主材设备表查询 AS SELECT * FROM 主材设备表 ORDER BY rowid;
CREATE VIEW 总价明细表查询 AS SELECT * FROM 总价明细表 ORDER BY rowid;
CREATE VIEW 总价表查询 AS SELECT * FROM 总价表 ORDER BY rowid;
CREATE VIEW 总价表查询合计查询 AS SELECT * FROM 总价表 WHERE 0;

-- Tabs 计算检查, 横向对比, 雷同分析 (the analyses across bids). A report saved without them (from
-- a CheckDatabase made before the analyses) has these views dropped, so it opens without them.
CREATE VIEW 计算检查查询 AS SELECT * FROM 计算检查表 ORDER BY rowid;
CREATE VIEW 横向对比查询 AS SELECT * FROM 横向对比表 ORDER BY rowid;
CREATE VIEW 雷同分析查询 AS SELECT * FROM 雷同分析表 ORDER BY rowid;
-- The screens of the totals were saved below the pairs in 雷同分析表.
CREATE VIEW 总价筛查查询 AS SELECT * FROM 雷同分析表 WHERE 0;

COMMIT;
