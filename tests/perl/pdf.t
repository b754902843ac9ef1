# pdfbuf from Perl: the size query, the document as the string's bytes,
# and the refusals that leave the string alone.
use strict;
use warnings;
use Test::More;
use FindBin;
use lib $FindBin::Bin;
use VexlarTest qw(temp_dir perl_run);

# A PDF plot kept in memory in a child; the script's own lines follow.
sub child {
    my ($script) = @_;
    my ($out) = perl_run(['-MVexlar', '-e',
        'Vexlar::metafl("PDF"); Vexlar::pdfmod("ON", "BUFF"); Vexlar::vxlini(); Vexlar::vxlfin(); ' . $script],
        dir => temp_dir());
    return $out;
}

subtest 'the document becomes the string' => sub {
    my $out = child('my $n = Vexlar::pdfbuf(my $s = "", 0); my $s2 = "x"; my $m = Vexlar::pdfbuf($s2, $n + 10); '
        . 'print STDERR "n=$n m=$m len=", length($s2), " head=", substr($s2, 0, 8), " tail=", substr($s2, -6), "\n"');
    like($out, qr/n=(\d+) m=\1 len=\1 head=%PDF-1\.3 tail=%%EOF\n/, 'size query, copy, length and bytes');
};

subtest 'refusals leave the string alone' => sub {
    my $out = child('my $s = "keep"; my $r = Vexlar::pdfbuf($s, 10); print STDERR "r=$r s=$s\n"; '
        . 'Vexlar::pdfbuf(my $t = "", 1 << 20); $r = Vexlar::pdfbuf($s, 1 << 20); print STDERR "r=$r s=$s\n"');
    like($out, qr/Buffer too small for PDF file/, 'too small: message 130');
    like($out, qr/r=0 s=keep\n/, 'the string keeps its value');
    like($out, qr/Internal PDF buffer is empty.*\nr=0 s=keep\n/s, 'after a read-out: message 129');
};

done_testing();
