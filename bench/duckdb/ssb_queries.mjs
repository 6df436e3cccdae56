// The star schema's six consolidations of bench_ssb in SQL, shared by ssb.mjs (the storage engine)
// and query_http.mjs (the same questions over HTTP).
//
// Each question as bench_ssb asks it (queries.txt), in SQL: the rows in the order our answer gives
// them (result items ascending, or the sort asked for), a column per field of ours, each compared as
// its kind says.
export const queries = [
  {
    name: 'q1',
    kinds: ['key', 'sum'],
    sql: `SELECT year(lo_orderdate) AS y, sum(lo_revenue) FROM lineorder GROUP BY y ORDER BY y`,
  },
  {
    name: 'q2',
    kinds: ['key', 'sum'],
    sql: `SELECT year(lo_orderdate) AS y, sum(lo_revenue) FROM lineorder JOIN supplier ON lo_suppkey = s_suppkey
          WHERE s_region = 'AMERICA' GROUP BY y ORDER BY y`,
  },
  {
    name: 'q3',
    kinds: ['key', 'key', 'sum', 'exact', 'exact', 'exact'],
    sql: `SELECT s_name, y, revenue, lines, min_quantity, max_quantity
          FROM (SELECT lo_suppkey, year(lo_orderdate) AS y, sum(lo_revenue) AS revenue, count(lo_quantity) AS lines,
                       min(lo_quantity) AS min_quantity, max(lo_quantity) AS max_quantity
                FROM lineorder WHERE lo_discount BETWEEN 1 AND 3 GROUP BY lo_suppkey, y)
          JOIN supplier ON s_suppkey = lo_suppkey ORDER BY lo_suppkey, y`,
  },
  {
    name: 'q4',
    kinds: ['key', 'sum'],
    sql: `SELECT p_name, revenue
          FROM (SELECT lo_partkey, sum(lo_revenue) AS revenue FROM lineorder GROUP BY lo_partkey
                ORDER BY revenue DESC, lo_partkey LIMIT 10)
          JOIN part ON p_partkey = lo_partkey ORDER BY revenue DESC, lo_partkey`,
  },
  {
    name: 'q5',
    kinds: ['key', 'sum'],
    sql: `SELECT strftime(m, '%Y-%m'), revenue
          FROM (SELECT date_trunc('month', lo_orderdate) AS m, sum(lo_revenue) AS revenue
                FROM lineorder JOIN part ON lo_partkey = p_partkey WHERE p_category = 'MFGR#12' GROUP BY m)
          ORDER BY m`,
  },
  {
    name: 'q6',
    kinds: ['key', 'exact'],
    sql: `SELECT year(lo_orderdate) AS y, count(DISTINCT lo_custkey) FROM lineorder GROUP BY y ORDER BY y`,
  },
];


// Asked of the storage engine only (ssb.mjs): calculated columns of the request's visual script
// beside SQL that computes the same. q8 adds two sums; q9 looks up, for each customer and year, the
// customer's revenue of the year before in the same table (a Lookup with the transfers [Customer],
// [Year] and the date offset -1), which SQL gets by joining the yearly sums on year - 1. A year
// without records before it looks up nothing: 0. q10 divides each part's revenue by the revenue of
// all parts (FieldSum, the answer's total), which SQL takes from a window over the grouped sums.
export const visualQueries = [
  {
    name: 'q8',
    kinds: ['key', 'sum', 'sum', 'sum'],
    sql: `SELECT p_name, revenue, supplycost, revenue + supplycost
          FROM (SELECT lo_partkey, sum(lo_revenue) AS revenue, sum(lo_supplycost) AS supplycost
                FROM lineorder GROUP BY lo_partkey)
          JOIN part ON p_partkey = lo_partkey ORDER BY lo_partkey`,
  },
  {
    name: 'q9',
    kinds: ['key', 'key', 'sum', 'sum'],
    sql: `WITH yearly AS (SELECT lo_custkey, year(lo_orderdate) AS y, sum(lo_revenue) AS revenue
                          FROM lineorder GROUP BY lo_custkey, y)
          SELECT c_name, cur.y, cur.revenue, coalesce(prev.revenue, 0)
          FROM yearly cur
          LEFT JOIN yearly prev ON prev.lo_custkey = cur.lo_custkey AND prev.y = cur.y - 1
          JOIN customer ON c_custkey = cur.lo_custkey
          ORDER BY cur.lo_custkey, cur.y`,
  },
  {
    name: 'q10',
    kinds: ['key', 'sum', 'sum'],
    sql: `SELECT p_name, revenue, share
          FROM (SELECT lo_partkey, sum(lo_revenue) AS revenue,
                       sum(lo_revenue) * 100 / sum(sum(lo_revenue)) OVER () AS share
                FROM lineorder GROUP BY lo_partkey)
          JOIN part ON p_partkey = lo_partkey ORDER BY lo_partkey`,
  },
];
