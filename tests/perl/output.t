# Hand-written subs of output routines: rbfpng and fitsimg (with the other
# FITS subs), the pixel subs with their mode mirror, and ldimg, also against
# what C gives for a table of files and layouts; and a plot that a script
# leaves open at its end.
use strict;
use warnings;
use Test::More;
use FindBin;
use JSON::PP;
use lib $FindBin::Bin;
use VexlarTest qw(run temp_dir perl_run slurp);
use Vexlar;

sub child { my ($script) = @_; my ($out) = perl_run(['-MVexlar', '-e', $script], dir => temp_dir()); return $out }

subtest 'rbfpng: the size, the PNG bytes, and a buffer too small' => sub {
    my $out = child('Vexlar::metafl("VIRT"); Vexlar::vxlini(); my $s; my $n = Vexlar::rbfpng($s, 0); '
        . 'my $m = Vexlar::rbfpng($s, $n); print STDERR "sizes ", $n == $m ? "same" : "differ", " ", '
        . 'length($s) == $n ? "full" : "short", " ", substr($s, 1, 3), "\n"; '
        . 'my $t = "kept"; my $z = Vexlar::rbfpng($t, $n - 1); print STDERR "small $z $t\n"; '
        . 'my $u = "kept"; my $w = Vexlar::rbfpng($u, -5); print STDERR "negative $w $u\n"; Vexlar::vxlfin()');
    like($out, qr/^sizes same full PNG$/m, 'nmax 0 gives the size that a second call fills');
    like($out, qr/^small 0 kept$/m, 'one byte too few: 0, the string unchanged');
    like($out, qr/^negative 0 kept$/m, 'a negative capacity: 0');
    like($out, qr/Buffer too small for PNG file in rbfpng/, 'the message');
};

subtest 'fitsimg: the size, the bytes as integers, and the FITS values' => sub {
    my $dir = temp_dir();
    my @cards = ('SIMPLE  =                    T', 'BITPIX  =                    8', 'NAXIS   =                    1',
        'NAXIS1  =                    5', "OBJECT  = 'M31     '", 'END');
    my $head = join('', map { sprintf('%-80s', $_) } @cards);
    open(my $f, '>:raw', "$dir/m31.fits") or die;
    print $f $head, ' ' x (2880 - length($head)), pack('C*', 0, 1, 127, 128, 255), "\0" x 2875;
    close($f);
    my ($out) = perl_run(['-MVexlar', '-e', 'Vexlar::fitsopn("m31.fits"); my @a = (9) x 7; '
        . 'my $n = Vexlar::fitsimg(\@a, 0); my $m = Vexlar::fitsimg(\@a, 5); my $z = Vexlar::fitsimg(\@a, 4); '
        . 'print STDERR "sizes $n $m $z: @a\n"; '
        . 'print STDERR "values ", Vexlar::fitsval("NAXIS1"), " ", Vexlar::fitsflt("BITPIX"), " ", '
        . 'Vexlar::fitstyp("OBJECT"), " [", Vexlar::fitsstr("OBJECT"), "] ", Vexlar::fitshdu(2), "\n"; '
        . 'Vexlar::fitscls()'], dir => $dir);
    like($out, qr/^sizes 5 5 -1: 0 1 127 128 255 9 9$/m,
        'nmax 0 gives the size; the bytes fill the array as 0..255; too small: -1, the array unchanged');
    like($out, qr/^values 5 8 3 \[M31     \] -1$/m, 'the values, the string, and no second HDU');
    like($out, qr/Not enough space in array for FITS image in fitsimg/, 'the message of the small buffer');
};

subtest 'pixels: rows and rectangles in both modes, and ldimg' => sub {
    my $out = child(<<'EOS');
Vexlar::imgfmt("RGB"); Vexlar::metafl("VIRT"); Vexlar::vxlini(); Vexlar::errmod("PROT", "OFF");
Vexlar::imgini();
Vexlar::wpxrow([1, 2, 3], 5, 7, 3);
my @r = (9) x 5; Vexlar::rpxrow(\@r, 5, 7, 3); print STDERR "row @r\n";
Vexlar::imgmod("rgb");
Vexlar::wpixls([10, 20, 30, 40, 50, 60, 70, 80, 90, 100, 110, 120], 0, 0, 2, 2);
my @b; Vexlar::rpixls(\@b, 0, 0, 2, 2); print STDERR "block @b\n";
Vexlar::imgmod("BOT");
my @u; Vexlar::rpixls(\@u, 0, 1, 2, 2); print STDERR "upwards @u\n";
Vexlar::wpxrow([7, 7], 0, 0, 1); my @s; Vexlar::rpxrow(\@s, 0, 0, 1); print STDERR "short @s\n";
Vexlar::imgfin();
Vexlar::imgclp(0, 0, 2, 2); Vexlar::rpng("p.png"); Vexlar::vxlfin();
my @a = (-1) x 14;
my $need = Vexlar::ldimg("p.png", \@a, 0, 0);
my $got = Vexlar::ldimg("p.png", \@a, 12, 0); print STDERR "ldimg $need $got: @a\n";
my @c; my $n = Vexlar::ldimg("p.png", \@c, 6, -1); print STDERR "bytes $n: @c\n";
my @g = (5); my $z = Vexlar::ldimg("p.png", \@g, 3, 2); print STDERR "small $z @g\n";
EOS
    like($out, qr/^row 1 2 3 9 9$/m, 'an index row comes back as written; later elements stay');
    like($out, qr/^block 10 20 30 40 50 60 70 80 90 100 110 120$/m, 'RGB mode: three bytes a pixel');
    like($out, qr/^upwards 70 80 90 100 110 120 10 20 30 40 50 60$/m, 'BOT reads from the bottom row up');
    like($out, qr/^short 10 20 30$/m, 'an array too short for the pixels writes nothing');
    like($out, qr/^ldimg 12 12: 10 40 70 100 20 50 80 110 30 60 90 120 -1 -1$/m, 'planes R, G, B');
    like($out, qr/^bytes 12: 10 20 30 40 50 60 70 80 90 100 110 120$/m, 'layout -1: the bytes one an element');
    like($out, qr/^small 0 5$/m, 'too small an array: 0, unchanged');
    like($out, qr/Not enough space in array in ldimg/, 'the message');
};

# The files of tests/bindings/ldimg_table.c in every layout, against the
# elements that the C routine fills into a zeroed array: layout -1 counts
# bytes, twice the elements, and delivers every byte of them (a zero filler
# last for an odd byte count); the other layouts the elements, signed.
subtest 'ldimg: every file and layout of the table as C gives it' => sub {
    plan skip_all => 'VEXLAR_LDIMG_TABLE names no program that makes the table' unless $ENV{VEXLAR_LDIMG_TABLE};
    my $dir = temp_dir();
    my (undef, $err, $status) = run([$ENV{VEXLAR_LDIMG_TABLE}, $dir]);
    is($status, 0, 'the table is made') or diag($err);
    my $rows = decode_json(slurp("$dir/answers.json"));
    is(scalar @$rows, 26 * 5, 'every file in every layout');
    # The routine's messages for the files it refuses.
    open(STDOUT, '>', "$dir/library-output") or die;
    for my $row (@$rows) {
        my ($file, $nc) = ("$dir/$row->{file}", $row->{nc});
        my $unit = $nc == -1 ? 2 : 1;
        my @a;
        my $need = Vexlar::ldimg($file, \@a, 0, $nc);
        my $got = Vexlar::ldimg($file, \@a, $need, $nc);
        is_deeply([$need, $got, \@a],
                  [$unit * $row->{need}, $unit * $row->{got}, $nc == -1 ? $row->{bytes} : $row->{elements}],
                  "$row->{file} nc $nc");
    }
};

subtest 'TIFF, BMP and GIF files and their options' => sub {
    my $out = child('Vexlar::tifmod(300, "CM", "RESO"); Vexlar::bmpmod(5000, "METE", "RESO"); '
        . 'Vexlar::gifmod("ON", "TRAN"); Vexlar::imgfmt("RGB"); Vexlar::metafl("VIRT"); Vexlar::vxlini(); '
        . 'Vexlar::tiforg(1, 2); Vexlar::tifwin(0, 0, 2, 2); Vexlar::imgini(); Vexlar::imgmod("RGB"); '
        . 'Vexlar::wpixls([10, 20, 30, 40, 50, 60, 70, 80, 90, 100, 110, 120], 0, 0, 2, 2); Vexlar::imgfin(); '
        . 'Vexlar::imgclp(0, 0, 2, 2); Vexlar::rtiff("p.tif"); Vexlar::rbmp("p.bmp"); Vexlar::rgif("p.gif"); '
        . 'Vexlar::vxlfin(); for my $f ("p.tif", "p.bmp", "p.gif") { my @a; '
        . 'my $n = Vexlar::ldimg($f, \\@a, 12, 0); print STDERR "$f $n: @a\\n" }');
    for my $f ('p.tif', 'p.bmp', 'p.gif') {
        like($out, qr/^\Q$f\E 12: 10 40 70 100 20 50 80 110 30 60 90 120$/m, "$f read back in planes");
    }
};

subtest 'a plot not ended: the file not written is named at exit' => sub {
    my $note = " <<<< Plot file plot.ps is not written: the plot was not ended with vxlfin!\n";
    # How the script ends, and its exit status (die's is not 0).
    for my $end (['1', 0], ['exit 3', 3], ['die "stop\n"', undef]) {
        my $dir = temp_dir();
        open(my $f, '>', "$dir/plot.ps") or die;
        print $f 'earlier';
        close($f);
        my ($out, $status) = perl_run(['-MVexlar', '-e', 'Vexlar::metafl("POST"); Vexlar::filmod("DELE"); '
            . 'Vexlar::setfil("plot.ps"); Vexlar::vxlini(); Vexlar::line(0, 0, 2969, 2099); ' . $end->[0]],
            dir => $dir);
        if (defined $end->[1]) { is($status, $end->[1], "$end->[0]: the exit status") }
        else { isnt($status, 0, "$end->[0]: the exit status") }
        like($out, qr/^\Q$note\E/m, "$end->[0]: the file not written is named");
        is(slurp("$dir/plot.ps"), 'earlier', "$end->[0]: the earlier file stays");
        opendir(my $d, $dir) or die;
        is(join(' ', sort grep { !/^\.\.?$/ } readdir($d)), 'plot.ps', "$end->[0]: nothing else is left");
    }
};

done_testing();
