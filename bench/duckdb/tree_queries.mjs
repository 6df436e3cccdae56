// The tree consolidations of bench_query_http in SQL: GROUP BY ROLLUP over the levels of the tree,
// each group as the row of its tree node. The level is the count of grouped columns (the top level
// is 1, as TreeLevel counts), the kind "Item" on the deepest level and "Sum" above, the name that of
// the deepest grouped column. The grand total is left out: a tree consolidation over the whole tree
// writes no row for the tree's top. A node without rows has no group; our side leaves it out with
// Nulls=False.
const years = [1992, 1993, 1994, 1995, 1996, 1997, 1998];

// The customers' places, which the tree Market of Customer is made of.
export const customerColumns = {
  c_custkey: 'INTEGER', c_name: 'VARCHAR', c_city: 'VARCHAR', c_nation: 'VARCHAR', c_region: 'VARCHAR',
};

function rollup(levels) {
  const grouping = levels.map((column) => `grouping(${column})`).join(' - ');
  return {
    level: `${levels.length} - ${grouping}`,
    kind: `CASE WHEN grouping(${levels.at(-1)}) = 0 THEN 'Item' ELSE 'Sum' END`,
    name: `coalesce(${[...levels].reverse().join(', ')})`,
    groupBy: `GROUP BY ROLLUP (${levels.join(', ')}) HAVING grouping(${levels[0]}) = 0`,
  };
}

const part = rollup(['p_mfgr', 'p_category', 'p_brand', 'p_name']);
const byYear = years.map((year) => `coalesce(sum(lo_revenue) FILTER (WHERE y = ${year}), 0)`).join(', ');
const customer = rollup(['c_region', 'c_nation', 'c_city', 'c_name']);

export const treeQueries = [
  {
    // Revenue over the Part tree, a column per year: the sum of the year's rows, 0 when it has none.
    name: 'ptree',
    sql: `SELECT ${part.level}, ${part.kind}, ${part.name}, ${byYear}
          FROM (SELECT year(lo_orderdate) AS y, lo_partkey, lo_revenue FROM lineorder)
          JOIN part ON lo_partkey = p_partkey
          ${part.groupBy}`,
  },
  {
    name: 'ctree',
    sql: `SELECT ${customer.level}, ${customer.kind}, ${customer.name}, sum(lo_revenue)
          FROM lineorder JOIN customer ON lo_custkey = c_custkey
          WHERE c_region = 'AMERICA'
          ${customer.groupBy}`,
  },
];
