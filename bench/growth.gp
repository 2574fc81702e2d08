# Draws how the time of each answer grows with what is asked, from the tables that
# `bench/run --growth` writes to the folder dir: one panel per program on log-log axes, the
# measured points and the power law fitted to them, whose exponent is printed too.
#   gnuplot -e "dir='build-bench/growth'; picture='growth.png'" bench/growth.gp
# Each table has the columns: what is asked (x), copies in the input, median ms of a run,
# time per answer in microseconds.

set terminal pngcairo size 1500,520 enhanced font 'sans,11'
set output picture
set print '-'
set fit quiet
set fit logfile '/dev/null'

set logscale xy
set grid xtics ytics mxtics mytics lt 1 lw 1 lc rgb '#d8d8d8', lt 1 lw 1 lc rgb '#eeeeee'
set key bottom right box opaque
set multiplot layout 1,3 title 'Time per answer as the question grows (median of whole runs)'

# Per program: what is asked, and what one answer is.
array name = ['bigfact', 'primepairs', 'termcount']
array asked = ['n', 'n', 'terms of the walk']
array answer = ['factorial', 'number', 'pair']

# For each, fits log(y) = c + e log(x) to all of its table, and again to its upper half (x from
# the geometric middle of its range on), where the fixed costs of an answer weigh least;
# prints both exponents and plots the points and both fits.
f(x) = c + e * x
do for [i = 1:3] {
    file = sprintf('%s/%s.tsv', dir, name[i])
    set autoscale x
    stats file using 1 nooutput
    low = STATS_min; high = STATS_max; middle = sqrt(low * high)
    c = 1; e = 1
    fit [*:*] f(x) file using (log($1)):(log($4)) via c, e
    whole_c = c; whole_e = e
    c = 1; e = 1
    fit [log(middle):*] f(x) file using (log($1)):(log($4)) via c, e
    print sprintf('%s: fitted exponent %.2f, %.2f over the upper half of the range', \
                  name[i], whole_e, e)
    x_name = asked[i] eq 'n' ? 'n' : 'terms'
    set title name[i]
    set xlabel asked[i]
    set ylabel sprintf('time per %s (µs)', answer[i])
    set xrange [low / 1.2:high * 1.2]
    plot file using 1:4 with points pt 7 ps 0.8 lc rgb '#1f4e99' title 'measured', \
         exp(whole_c) * x**whole_e with lines dt 2 lw 1.5 lc rgb '#cc3311' \
         title sprintf('fit: %s^{%.2f}', x_name, whole_e), \
         [middle:high] exp(c) * x**e with lines lw 1.5 lc rgb '#228833' \
         title sprintf('upper half: %s^{%.2f}', x_name, e)
}

unset multiplot
