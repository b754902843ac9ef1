# The image creators from Perl: the bytes come from the elements of the
# referenced array (low 8 bits, a missing element 0), an array shorter than
# the picture gives -1 without a call, and anything but an array reference
# croaks.
use strict;
use warnings;
use Test::More;
use FindBin;
use lib $FindBin::Bin;
use VexlarTest qw(temp_dir);
use Vexlar;

my $dir = temp_dir();
# The boxes of the headless toolkit go to standard error: keep them.
open(my $saved, '>&', \*STDERR) or die;
open(STDERR, '>', "$dir/boxes") or die;
sub boxes { open(my $f, '<', "$dir/boxes") or die; local $/; my $t = <$f>; return defined $t ? $t : ''; }

my $m = Vexlar::wgini('VERT');
cmp_ok(Vexlar::wgimg($m, 'tip', [256, -1, 300], 1, 1), '>', 0, 'elements 256, -1 and 300 make a pixel');
my @holes;
$holes[5] = 7;
cmp_ok(Vexlar::wgpimg($m, '', \@holes, 2, 1), '>', 0, 'missing elements count as 0');
cmp_ok(Vexlar::wgpopb($m, [1 .. 12], 2, 2), '>', 0, 'an image popup');
my $before = boxes();
is(Vexlar::wgimg($m, '', [1, 2, 3, 4, 5], 2, 1), -1, 'a short array gives -1');
is(Vexlar::wgappb($m, [1, 2], 1, 1), -1, 'a short array for a menu entry too');
is(Vexlar::wgpopb($m, [1, 2, 3], 0, 1), -1, 'a menu image without size');
is(boxes(), $before, 'without calling the routine');
is(Vexlar::wgimg($m, '', [], 0, 3), -1, 'no width');
like(boxes(), qr/wgimg: >>>> Non positive paramter!/, 'the routine refuses it');
for my $bad ('text', {}, \1) {
    eval { Vexlar::wgimg($m, '', $bad, 1, 1); };
    like($@, qr/wgimg: n1ray must be an array reference/, 'not an array reference croaks');
}
eval { Vexlar::wgappb($m, 'x', 1, 1); };
like($@, qr/wgappb: n1ray must be an array reference/, 'for every image creator');
Vexlar::wgfin();
open(STDERR, '>&', $saved) or die;
done_testing();
