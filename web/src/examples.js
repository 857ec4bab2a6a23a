// The bundled examples (examples/ of the source tree), opened from the
// page's menu; the bundler puts their text into the page's script.
import crane from '../../examples/crane.vek';
import cup from '../../examples/cup.vek';
import fan from '../../examples/fan.vek';
import hat from '../../examples/hat.vek';
import waterbomb from '../../examples/waterbomb.vek';

export const kExamples = { cup, crane, fan, hat, waterbomb };
export const kFirstExample = 'cup';
