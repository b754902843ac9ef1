# One drawing made from C (tests/perl/reference_plot.c), from Perl with
# perl -MVexlar -e, and from Python where its module is built: the plot
# files and the end-of-run protocols must be the same bytes.  Then one
# drawing per family of routines (output, charts and maps, fields, 3D),
# the calls of tests/bindings/families.json, against family_plot.c.
use strict;
use warnings;
use Test::More;
use FindBin;
use JSON::PP;
use lib $FindBin::Bin;
use VexlarTest qw(run temp_dir slurp source_file);

# The drawing, step by step, as reference_plot.c makes it; FILE and DEVICE
# stand for the arguments of the run.
my @steps = (
    [metafl => 'DEVICE'], [setfil => 'FILE'], [page => 3000, 2200], ['vxlini'], ['pagera'],
    [color => 'RED'], [linwid => 3], [line => 100, 100, 2900, 2100], [lintyp => 2],
    [rectan => 200, 200, 1000, 600], [color => 'BLUE'], [circle => 1500, 1100, 400],
    [recfll => 2000, 300, 500, 400, 50], [height => 60], [messag => 'Vexlar', 300, 1800],
    [number => 3.14159, 2, 300, 1900], [xmove => 100.5, 2000.5], [xdraw => 800.25, 1500.75],
    [basdat => 1, 1, 2024], [labels => 'DATE', 'X'], [labmod => 'LANG', 'GERM', 'X'], [posbar => 'TOP'],
    [titlin => 'Colour bar', 4], [graf3 => 0, 120, 0, 30, 0, 10, 0, 2, 0, 100, 0, 20],
    [addlab => 'max', 61, 2, 'XTOP'], [addlab => 'Z', 50, 1, 'Z'], ['title'], ['endgrf'],
    ['vxlfin'],
);

sub literal {
    my ($v, $device, $file) = @_;
    return qq("$device") if $v eq 'DEVICE';
    return qq("$file") if $v eq 'FILE';
    return $v =~ /^-?[\d.]+$/ ? $v : qq("$v");
}

# The script for one language: each step's name written to standard error
# after it, like reference_plot.
sub script {
    my ($lang, $device, $file) = @_;
    my @lines;
    for my $s (@steps) {
        my ($name, @args) = @$s;
        my $args = join(', ', map { literal($_, $device, $file) } @args);
        push @lines, $lang eq 'perl'
            ? qq(Vexlar::$name($args); print STDERR "$name ";)
            : qq(vexlar.$name($args)\nsys.stderr.write("$name "));
    }
    return $lang eq 'perl'
        ? join("\n", @lines, 'print STDERR "\n";')
        : join("\n", 'import sys', 'import vexlar', @lines, 'sys.stderr.write("\n")');
}

my @languages = (['perl', sub { [$^X, '-MVexlar', '-e', $_[0]] }]);
if (my $py = $ENV{VEXLAR_PYTHON_MODULE_DIR}) {
    # The interpreter is no child of ours to check for leaks.
    my $asan = ($ENV{ASAN_OPTIONS} // '') =~ s/detect_leaks=1/detect_leaks=0/r;
    my $python = $ENV{VEXLAR_PYTHON} // 'python3';
    push @languages, ['python', sub { [{PYTHONPATH => $py, ASAN_OPTIONS => $asan}, $python, '-c', $_[0]] }];
} else {
    diag('the Python module is not built: Perl against C only');
}

# The C program's run, then each language's script in a directory of its
# own: the same steps, the same file bytes, the same protocol.
sub same_as_c {
    my ($c_command, $script, $ext) = @_;
    my $c_dir = temp_dir();
    my ($c_out, $c_steps, $c_status) = run([@$c_command, "plot.$ext"], dir => $c_dir);
    is($c_status, 0, 'the C program ran');
    my $c_file = slurp("$c_dir/plot.$ext");
    ok(defined $c_file && length $c_file, 'the C program wrote its file');
    note("steps: $c_steps");
    for my $lang (@languages) {
        my ($name, $command) = @$lang;
        my $d = temp_dir();
        my ($out, $made, $status) = run($command->($script->($name, "plot.$ext")), dir => $d);
        is($status, 0, "$name ran");
        is($made, $c_steps, "$name made the steps that C made");
        my $file = slurp("$d/plot.$ext");
        ok(defined $file && $file eq ($c_file // ''), "$name wrote the same bytes as C (" . length($file // '') . ')');
        is($out, $c_out, "$name printed the same protocol");
    }
}

for my $device (qw(VXMF PNG SVG IPE PS PDF)) {
    subtest "the drawing on $device" => sub {
        same_as_c([$ENV{VEXLAR_C_REFERENCE}, $device], sub { script($_[0], $device, $_[1]) }, lc $device);
    };
}

# A family's calls as a script: the arguments as JSON, which reads as Perl
# and as Python alike (numbers, strings, lists, nested lists).
my $json = JSON::PP->new->canonical->allow_nonref;

sub family_script {
    my ($lang, $steps, $device, $file) = @_;
    my @lines;
    for my $s (@$steps) {
        my ($name, @args) = @$s;
        my $args = join(', ', map { !ref && $_ eq 'DEVICE' ? qq("$device") : !ref && $_ eq 'FILE' ? qq("$file")
            : $json->encode($_) } @args);
        push @lines, $lang eq 'perl'
            ? qq(Vexlar::$name($args); print STDERR "$name ";)
            : qq(vexlar.$name($args)\nsys.stderr.write("$name "));
    }
    return $lang eq 'perl'
        ? join("\n", @lines, 'print STDERR "\n";')
        : join("\n", 'import sys', 'import vexlar', @lines, 'sys.stderr.write("\n")');
}

my $families = $json->decode(slurp(source_file('tests/bindings/families.json')));
for my $family (sort keys %$families) {
    for my $device (qw(VXMF PNG SVG PS PDF)) {
        subtest "the $family drawing on $device" => sub {
            same_as_c([$ENV{VEXLAR_FAMILY_PLOT}, $family, $device],
                sub { family_script($_[0], $families->{$family}, $device, $_[1]) }, lc $device);
        };
    }
}

done_testing();
