# Loading the module: the version handshake, the subs registered, their
# usage errors, and what the shared library exports.
use strict;
use warnings;
use Test::More;
use Config;
use FindBin;
use lib $FindBin::Bin;
use VexlarTest qw(perl_run source_file rows);

use_ok('Vexlar');
is($Vexlar::VERSION, '11.5', 'the package declares version 11.5');

my @rows = rows();
my %row = map { $_->{name} => $_ } @rows;

# The subs of the package: the loader installs the boot function as
# Vexlar::bootstrap beside them.
sub subs { return sort grep { $_ ne 'bootstrap' && defined &{"Vexlar::$_"} } keys %Vexlar:: }

subtest 'one sub for every row' => sub {
    my @subs = subs();
    is_deeply(\@subs, [sort map { $_->{name} } @rows], 'the registered subs are exactly the rows');
    ok(!defined &Vexlar::swgcb, 'a name outside the list (swgcb) is no sub');
    ok(scalar(@subs) > 50, scalar(@subs) . ' subs registered');
    ok(defined &Vexlar::polar && defined &Vexlar::grafp, 'polar is there beside grafp');
};

subtest 'every sub checks its argument count with the exact usage text' => sub {
    for my $name (subs()) {
        my $usage = $row{$name}{usage};
        my $n = $usage eq '' ? 0 : scalar(split /, /, $usage);
        my $expect = qr/^\QUsage: Vexlar::$name($usage)\E at /;
        no strict 'refs';
        # One surplus argument, undefined, is still one too many.
        eval { &{"Vexlar::$name"}((undef) x ($n + 1)) };
        like($@, $expect, "$name with one argument too many");
        if ($n > 0) {
            eval { &{"Vexlar::$name"}((0) x ($n - 1)) };
            like($@, $expect, "$name with one argument too few");
        }
    }
};

subtest 'usage texts of a few subs, spelt out' => sub {
    my %cases = (
        vxlini => 'Usage: Vexlar::vxlini()',
        bitsi2 => 'Usage: Vexlar::bitsi2(i1, i2, i3, i4, i5)',
        filsiz => 'Usage: Vexlar::filsiz(s, i1, i2)',
        utfint => 'Usage: Vexlar::utfint(s, n1ray, nray)',
        intutf => 'Usage: Vexlar::intutf(n1ray, nray, s, nmax)',
        swapi2 => 'Usage: Vexlar::swapi2(n1ray, n)',
        zscale => 'Usage: Vexlar::zscale(x1, x2)',
        getpag => 'Usage: Vexlar::getpag(i1, i2)',
    );
    for my $name (sort keys %cases) {
        no strict 'refs';
        eval { &{"Vexlar::$name"}(1 .. 9) };
        like($@, qr/^\Q$cases{$name}\E at \S+ line \d+\.$/, $cases{$name});
    }
};

subtest 'perldoc Vexlar: every sub with the header\'s description' => sub {
    my $pod = "$ENV{VEXLAR_PERL_LIB}/Vexlar.pod";
    ok(-f $pod, 'Vexlar.pod lies beside Vexlar.pm');
    require Pod::Checker;
    open(my $null, '>', '/dev/null') or die;
    is(Pod::Checker::podchecker($pod, $null), 0, 'the POD has no errors');
    require Pod::Text;
    my $text = '';
    my $parser = Pod::Text->new(width => 76);
    $parser->output_string(\$text);
    $parser->parse_file($pod);
    # Each sub's section, read back as text, is the comment that the header
    # has above its routine.
    my $words = sub { my $t = shift; $t =~ s{[/*]}{ }g; return join(' ', split ' ', $t) };
    open(my $h, '<', source_file('include/vexlar.h')) or die;
    my $header = $words->(do { local $/; <$h> });
    my %section = $text =~ /^  Vexlar::(\w+)\([^\n]*\n(.*?)(?=^  Vexlar::|\z)/msg;
    # Each call names what the sub returns and the arguments it sets.
    my %call = $text =~ /^  (Vexlar::(\w+)\([^\n]*)\n/mg;
    %call = reverse %call;
    is_deeply([@call{qw(getlev fcha fitsflt getpag curve)}],
              ['Vexlar::getlev() -> integer', 'Vexlar::fcha(x, ndig) -> string',
               'Vexlar::fitsflt(keyword) -> number', 'Vexlar::getpag(nx, ny); sets nx, ny', 'Vexlar::curve(x, y, n)'],
              'the calls say what the subs return and set');
    is_deeply([sort keys %section], [subs()], 'a section for each sub');
    my @astray = grep { index($header, $words->($section{$_})) < 0 || $section{$_} !~ /\S/ } sort keys %section;
    is_deeply(\@astray, [], 'each section is its routine\'s comment in the header');
  SKIP: {
        system('perldoc -V >/dev/null 2>&1');
        skip 'perldoc is not installed (Debian package perl-doc)', 1 if $? != 0;
        # -U: run as root, perldoc would read the page as nobody, who may
        # not enter the build folder (a clone in a private temporary folder).
        my $page = qx(perldoc -U -T Vexlar 2>&1);
        like($words->($page), qr/\QVexlar::curve(x, y, n) Draw n points (n >= 2, or 1 with symbols only)\E/,
             'perldoc Vexlar shows curve and its description');
    }
};

subtest 'a module made for another Perl refuses to load' => sub {
    my $api = $Config{api_versionstring};
    my ($out, $status) = perl_run(['-I', $ENV{VEXLAR_PERL_FOREIGN}, '-MVexlar', '-e', 'print "loaded\n"']);
    isnt($status, 0, 'perl stops');
    like($out, qr/Perl API version v5\.\d+\.0 of Vexlar does not match v\Q$api\E/, 'with the handshake message');
    unlike($out, qr/loaded/, 'before the script runs');
};

subtest 'a package version other than 11.5 refuses the module' => sub {
    my $script = 'package Vexlar; our $VERSION = "11.4"; require XSLoader; '
        . 'XSLoader::load("Vexlar", $VERSION); print "loaded\n"';
    my ($out, $status) = perl_run(['-e', $script]);
    isnt($status, 0, 'perl stops');
    like($out, qr/Vexlar object version 11\.5 does not match .*11\.4/, 'with the version message');
};

subtest 'the shared library exports its boot function only' => sub {
    my $so = "$ENV{VEXLAR_PERL_LIB}/auto/Vexlar/Vexlar.so";
    my @symbols = grep { /\S/ } map { (split ' ')[2] // '' } qx(nm -D --defined-only '$so' 2>/dev/null);
    plan skip_all => 'nm is not installed' if $? != 0;
    is_deeply(\@symbols, ['boot_Vexlar'], 'boot_Vexlar');
};

subtest 'a second interpreter (a Perl thread) has the subs too' => sub {
    plan skip_all => 'this perl has no threads' unless $Config{useithreads};
    require threads;
    my @results = map { $_->join } map { my $n = $_; threads->create(sub { Vexlar::intcha($n) }) } 1 .. 3;
    is_deeply(\@results, ['1', '2', '3'], 'each thread calls the module');
};

done_testing();
